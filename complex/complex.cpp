#include "complex/complex.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

Complex Log(const Complex& z) {
  return {std::log(Abs(z)), std::atan2(z.im, z.re)};
}

Complex Exp(const Complex& z) {
  const double scale = std::exp(z.re);
  return {scale * std::cos(z.im), scale * std::sin(z.im)};
}

// Principal square root: the real part is non-negative, and the imaginary part carries the
// sign of im(z) (so -4 - 0i gives -2i, as C99's csqrt does on the cut). For real z the
// result is the real square root exactly. The half-sum (|re| + |z|)/2 is formed once and
// the other part found from im = 2 * re_root * im_root.
Complex Sqrt(const Complex& z) {
  const double x = z.re;
  const double y = z.im;
  if (std::isinf(y)) return {kInf, y};
  if (std::isnan(x) || std::isnan(y)) {
    if (std::isinf(x) && x > 0.0) return {x, kNaN};
    return {kNaN, kNaN};
  }
  if (std::isinf(x)) {
    if (x > 0.0) return {x, std::copysign(0.0, y)};
    return {0.0, std::copysign(kInf, y)};
  }
  if (y == 0.0) {
    if (x >= 0.0) return {std::sqrt(x), y};  // also +-0, keeping the zero's sign in im
    return {0.0, std::copysign(std::sqrt(-x), y)};
  }
  if (x == 0.0) {
    const double r = std::sqrt(0.5 * std::fabs(y));
    return {r, std::copysign(r, y)};
  }
  const double d = std::hypot(x, y);
  // Keep the half-sum clear of overflow and of the subnormal range by an exact power of two.
  if (d > 0x1p1020) {
    const Complex w = Sqrt({x * 0x1p-2, y * 0x1p-2});
    return {w.re * 2.0, w.im * 2.0};
  }
  if (d < 0x1p-1000) {
    const Complex w = Sqrt({x * 0x1p54, y * 0x1p54});
    return {w.re * 0x1p-27, w.im * 0x1p-27};
  }
  if (x > 0.0) {
    const double r = std::sqrt(0.5 * (d + x));
    return {r, 0.5 * (y / r)};
  }
  const double s = std::sqrt(0.5 * (d - x));
  return {std::fabs(0.5 * (y / s)), std::copysign(s, y)};
}
