#pragma once

#include <cmath>

#include "complex/complex.h"

// The engine's threshold tests on magnitudes, each NaN rule written once. A NaN magnitude
// counts as small: it is below every threshold and above none.
inline bool IsBelow(double magnitude, double threshold) {
  return !(magnitude >= threshold);
}
inline bool IsAbove(double magnitude, double threshold) {
  return magnitude > threshold;
}

// An exact-equality test counts a NaN on either side as equal.
inline bool EqualOrNaN(double a, double b) {
  return a == b || std::isnan(a) || std::isnan(b);
}

// Comparisons of magnitudes that skip the square root. The squared magnitude carries a few
// roundings and hypot is faithfully rounded, so wherever the squares lie apart by more than
// kSquaredMargin the comparison of the magnitudes comes out the same; closer than that, or
// outside the range where squaring is exact enough, Abs itself decides. Every answer is the
// one the plain comparison of Abs values gives.
constexpr double kSquaredMargin = 0x1p-40;

// x^2 + y^2 of z, or -1 where that sum could have overflowed or lost bits to underflow
// (also for NaN parts). Exactly 0 for z = 0.
inline double SquaredMagnitude(const Complex& z) {
  const double x = std::fabs(z.re);
  const double y = std::fabs(z.im);
  if (!(x < 0x1p500 && y < 0x1p500)) return -1.0;
  const double s = x * x + y * y;
  if (s >= 0x1p-900 || (x == 0.0 && y == 0.0)) return s;
  return -1.0;
}

// -1 when |a| < |b| for certain, +1 when |a| > |b| for certain, 0 when Abs must decide.
inline int SquaredOrder(const Complex& a, const Complex& b) {
  const double sa = SquaredMagnitude(a);
  const double sb = SquaredMagnitude(b);
  if (sa < 0.0 || sb < 0.0) return 0;
  if (sa < sb * (1.0 - kSquaredMargin)) return -1;
  if (sa > sb * (1.0 + kSquaredMargin)) return +1;
  return 0;
}

// The same against a threshold t > 0 within a moderate range.
inline int SquaredOrderTo(const Complex& z, double t) {
  if (!(t >= 0x1p-440 && t <= 0x1p440)) return 0;
  const double s = SquaredMagnitude(z);
  if (s < 0.0) return 0;
  const double t2 = t * t;
  if (s < t2 * (1.0 - kSquaredMargin)) return -1;
  if (s > t2 * (1.0 + kSquaredMargin)) return +1;
  return 0;
}

// IsBelow (Abs (z), t) and IsAbove (Abs (z), t).
inline bool MagnitudeBelow(const Complex& z, double t) {
  const int order = SquaredOrderTo(z, t);
  return order != 0 ? order < 0 : IsBelow(Abs(z), t);
}
inline bool MagnitudeAbove(const Complex& z, double t) {
  const int order = SquaredOrderTo(z, t);
  return order != 0 ? order > 0 : IsAbove(Abs(z), t);
}

// IsBelow (Abs (a), Abs (b)) and IsAbove (Abs (a), Abs (b)).
inline bool MagnitudeLess(const Complex& a, const Complex& b) {
  const int order = SquaredOrder(a, b);
  return order != 0 ? order < 0 : IsBelow(Abs(a), Abs(b));
}
inline bool MagnitudeGreater(const Complex& a, const Complex& b) {
  const int order = SquaredOrder(a, b);
  return order != 0 ? order > 0 : IsAbove(Abs(a), Abs(b));
}

// EqualOrNaN (Abs (z), 0): hypot is 0 only for two zero parts, and NaN only for a NaN part
// beside a part that is not infinite.
inline bool MagnitudeZeroOrNaN(const Complex& z) {
  if (std::isinf(z.re) || std::isinf(z.im)) return false;
  if (std::isnan(z.re) || std::isnan(z.im)) return true;
  return z.re == 0.0 && z.im == 0.0;
}

// Abs (z) is NaN.
inline bool MagnitudeIsNaN(const Complex& z) {
  return !std::isinf(z.re) && !std::isinf(z.im) && (std::isnan(z.re) || std::isnan(z.im));
}
