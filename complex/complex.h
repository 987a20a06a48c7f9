#pragma once

#include <cmath>
#include <limits>

// The engine's complex number. Its own type rather than std::complex: the engine's results
// are defined operation by operation (textbook products, Smith's division with NaN for a
// zero divisor), and the standard operators follow other rules for NaN, infinities and
// zero divisors.
struct Complex {
  double re = 0.0;
  double im = 0.0;

  constexpr Complex() = default;
  constexpr Complex(double r, double i = 0.0) : re(r), im(i) {}

  Complex& operator+=(const Complex& b) {
    re += b.re;
    im += b.im;
    return *this;
  }
  Complex& operator-=(const Complex& b) {
    re -= b.re;
    im -= b.im;
    return *this;
  }
  Complex& operator*=(const Complex& b);
  Complex& operator/=(const Complex& b);
};

inline Complex operator+(const Complex& a, const Complex& b) {
  return {a.re + b.re, a.im + b.im};
}
inline Complex operator-(const Complex& a, const Complex& b) {
  return {a.re - b.re, a.im - b.im};
}
inline Complex operator-(const Complex& a) {
  return {-a.re, -a.im};
}

// Textbook product: (a.re b.re - a.im b.im) + (a.re b.im + a.im b.re) i.
inline Complex operator*(const Complex& a, const Complex& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline Complex operator*(const Complex& a, double s) {
  return {a.re * s, a.im * s};
}
inline Complex operator*(double s, const Complex& a) {
  return {s * a.re, s * a.im};
}

// Smith's ratio r = small / large and denominator large + small * r, for a divisor whose
// parts are not NaN and whose larger part is not zero. A zero smaller part needs neither
// operation: the quotient is that zero with the two signs combined, and small * r is then a
// zero of large's sign, which leaves the nonzero large as it is. (large + small * r is the
// second branch's small * r + large: at most one operand of that sum can be NaN.)
inline void SmithRatio(double small, double large, double& r, double& den) {
  if (small == 0.0) {
    r = std::signbit(large) ? -small : small;
    den = large;
    return;
  }
  r = small / large;
  den = large + small * r;
}

// Smith's division: divide through by the larger part of the divisor, so that no product of
// two parts of the divisor is formed; a tie between the parts takes the first branch. A
// divisor that is zero or has a NaN part gives NaN in both parts. Inline: the engine divides
// in its inner loops.
inline Complex operator/(const Complex& a, const Complex& b) {
  if ((b.re == 0.0 && b.im == 0.0) || std::isnan(b.re) || std::isnan(b.im))
    return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
  if (std::fabs(b.re) >= std::fabs(b.im)) {
    double r = 0.0;
    double den = 0.0;
    SmithRatio(b.im, b.re, r, den);
    return {(a.re + a.im * r) / den, (a.im - a.re * r) / den};
  }
  double r = 0.0;
  double den = 0.0;
  SmithRatio(b.re, b.im, r, den);
  return {(a.re * r + a.im) / den, (a.im * r - a.re) / den};
}

inline Complex& Complex::operator*=(const Complex& b) {
  return *this = *this * b;
}
inline Complex& Complex::operator/=(const Complex& b) {
  return *this = *this / b;
}

// Magnitude without intermediate overflow or underflow. With one part zero, hypot returns
// the other's absolute value exactly; that case, frequent in the engine, skips the call.
inline double Abs(const Complex& z) {
  if (z.im == 0.0 && !std::isnan(z.re)) return std::fabs(z.re);
  if (z.re == 0.0 && !std::isnan(z.im)) return std::fabs(z.im);
  return std::hypot(z.re, z.im);
}
// Principal logarithm: ln|z| + i atan2(im, re), the argument in (-pi, pi].
Complex Log(const Complex& z);
// e^re (cos im + i sin im).
Complex Exp(const Complex& z);
// Principal square root.
Complex Sqrt(const Complex& z);
