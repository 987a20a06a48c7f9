#pragma once

// The engine's complex arithmetic (complex/complex.h) and magnitude tests
// (complex/magnitude_tests.h) on N lanes: each function the same operations in the same
// order as its one-value form, each branch a per-lane choice. The functions that may call the
// library take `need`, the lanes where the one-value code would make that call; elsewhere
// their result is not used.

#include <math.h>

#include "reduction/lanes/lane_calls.h"
#include "reduction/lanes/lane_real.h"

namespace lanes {
inline namespace XF_LANES_ISA {

template <int N>
struct LaneComplex {
  Real<N> re;
  Real<N> im;
};

template <int N>
LaneComplex<N> Constant(double re, double im) {
  return {Splat<N>(re), Splat<N>(im)};
}

template <int N>
LaneComplex<N> Select(Mask<N> m, const LaneComplex<N>& a, const LaneComplex<N>& b) {
  return {Select<N>(m, a.re, b.re), Select<N>(m, a.im, b.im)};
}

template <int N>
LaneComplex<N> operator+(const LaneComplex<N>& a, const LaneComplex<N>& b) {
  return {a.re + b.re, a.im + b.im};
}
template <int N>
LaneComplex<N> operator-(const LaneComplex<N>& a, const LaneComplex<N>& b) {
  return {a.re - b.re, a.im - b.im};
}
template <int N>
LaneComplex<N> operator-(const LaneComplex<N>& a) {
  return {-a.re, -a.im};
}
template <int N>
LaneComplex<N> operator*(const LaneComplex<N>& a, const LaneComplex<N>& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// A real scale on the left: {s re, s im}.
template <int N>
LaneComplex<N> Scale(Real<N> s, const LaneComplex<N>& a) {
  return {s * a.re, s * a.im};
}

// Smith's division with NaN for a zero or NaN divisor (complex.h's operator/).
template <int N>
LaneComplex<N> operator/(const LaneComplex<N>& a, const LaneComplex<N>& b) {
  const Mask<N> nanDivisor = ((b.re == 0.0) & (b.im == 0.0)) | IsNaN(b.re) | IsNaN(b.im);
  const Mask<N> byRe = Fabs(b.re) >= Fabs(b.im);
  const Real<N> small = Select<N>(byRe, b.im, b.re);
  const Real<N> large = Select<N>(byRe, b.re, b.im);
  const Mask<N> zeroSmall = small == 0.0;
  Real<N> r = Select<N>(SignBit(large), -small, small);
  Real<N> den = large;
  // A real divisor, as in the QR sweeps, has a zero smaller part in every lane: no ratio.
  if (Any(~zeroSmall)) {
    r = Select<N>(zeroSmall, r, small / large);
    den = Select<N>(zeroSmall, den, large + small * r);
  }
  // Each lane's numerators in its branch's order, then one division per part.
  const Real<N> reTop = Select<N>(byRe, a.re + a.im * r, a.re * r + a.im);
  const Real<N> imTop = Select<N>(byRe, a.im - a.re * r, a.im * r - a.re);
  const Real<N> nan = Splat<N>(__builtin_nan(""));
  return {Select<N>(nanDivisor, nan, reTop / den), Select<N>(nanDivisor, nan, imTop / den)};
}

// Abs: |re| or |im| where the other part is zero, else hypot in the lanes of `need`.
template <int N>
Real<N> Abs(const LaneComplex<N>& z, Mask<N> need) {
  const Mask<N> realOnly = (z.im == 0.0) & ~IsNaN(z.re);
  const Mask<N> imagOnly = (z.re == 0.0) & ~IsNaN(z.im);
  const Real<N> simple = Select<N>(realOnly, Fabs(z.re), Fabs(z.im));
  return PerLane<N>(need & ~realOnly & ~imagOnly, simple,
                    [&](int i) { return ::hypot(z.re[i], z.im[i]); });
}

// The principal square root: a real part clear of NaN over a zero imaginary part is answered
// here as Sqrt answers it; every other lane of `need` calls Sqrt.
template <int N>
LaneComplex<N> Sqrt(const LaneComplex<N>& z, Mask<N> need) {
  const Mask<N> onReal = (z.im == 0.0) & ~IsNaN(z.re);
  const Mask<N> positive = z.re >= 0.0;
  // One root for both signs: sqrt (x) keeps the sign of a zero x, sqrt (-x) serves x < 0.
  const Real<N> root = SquareRoot(Select<N>(positive, z.re, -z.re));
  LaneComplex<N> w{Select<N>(positive, root, Splat<N>(0.0)),
                   Select<N>(positive, z.im, CopySign(root, z.im))};
  unsigned bits = LaneBits(need & ~onReal);
  while (bits != 0) {
    const int i = __builtin_ctz(bits);
    double root[2];
    LaneComplexSqrt(z.re[i], z.im[i], root);
    w.re[i] = root[0];
    w.im[i] = root[1];
    bits &= bits - 1;
  }
  return w;
}

// a where re a re b + im a im b >= 0, else -a.
template <int N>
LaneComplex<N> AlignSign(const LaneComplex<N>& a, const LaneComplex<N>& b) {
  return Select<N>(a.re * b.re + a.im * b.im >= 0.0, a, -a);
}

// The principal square root of a a + b b.
template <int N>
LaneComplex<N> ComplexHypot(const LaneComplex<N>& a, const LaneComplex<N>& b, Mask<N> need) {
  const Real<N> re = (a.re * a.re - a.im * a.im) + (b.re * b.re - b.im * b.im);
  const Real<N> im = (2.0 * a.re) * a.im + (2.0 * b.re) * b.im;
  const Mask<N> direct = (im == 0.0) & (re >= 0.0) & IsFinite(re);
  const LaneComplex<N> real{SquareRoot(re), im};
  if (!Any(need & ~direct)) return real;
  return Select<N>(direct, real, Sqrt<N>({re, im}, need & ~direct));
}

// A comparison's answer per lane: less, greater, or neither set where Abs must decide.
template <int N>
struct Order {
  Mask<N> less;
  Mask<N> greater;
};

constexpr double kSquaredMargin = 0x1p-40;

template <int N>
Real<N> SquaredMagnitude(const LaneComplex<N>& z) {
  const Real<N> x = Fabs(z.re);
  const Real<N> y = Fabs(z.im);
  const Mask<N> inRange = (x < 0x1p500) & (y < 0x1p500);
  const Real<N> s = x * x + y * y;
  const Mask<N> kept = inRange & ((s >= 0x1p-900) | ((x == 0.0) & (y == 0.0)));
  return Select<N>(kept, s, Splat<N>(-1.0));
}

// SquaredOrder from the two squared magnitudes.
template <int N>
Order<N> SquaredOrderFrom(Real<N> sa, Real<N> sb) {
  const Mask<N> known = (sa >= 0.0) & (sb >= 0.0);
  const Mask<N> less = known & (sa < sb * (1.0 - kSquaredMargin));
  const Mask<N> greater = known & ~less & (sa > sb * (1.0 + kSquaredMargin));
  return {less, greater};
}

template <int N>
Order<N> SquaredOrder(const LaneComplex<N>& a, const LaneComplex<N>& b) {
  return SquaredOrderFrom<N>(SquaredMagnitude(a), SquaredMagnitude(b));
}

template <int N>
Order<N> SquaredOrderTo(const LaneComplex<N>& z, Real<N> t) {
  const Mask<N> tInRange = (t >= 0x1p-440) & (t <= 0x1p440);
  const Real<N> s = SquaredMagnitude(z);
  const Mask<N> known = tInRange & (s >= 0.0);
  const Real<N> t2 = t * t;
  const Mask<N> less = known & (s < t2 * (1.0 - kSquaredMargin));
  const Mask<N> greater = known & ~less & (s > t2 * (1.0 + kSquaredMargin));
  return {less, greater};
}

template <int N>
Mask<N> Undecided(const Order<N>& o) {
  return ~(o.less | o.greater);
}

// IsBelow (Abs (z), t) and IsAbove (Abs (z), t), Abs called in the lanes of `need` only.
template <int N>
Mask<N> MagnitudeBelow(const LaneComplex<N>& z, double t, Mask<N> need) {
  const Order<N> o = SquaredOrderTo<N>(z, Splat<N>(t));
  const Mask<N> open = Undecided(o);
  return o.less | (open & IsBelow(Abs<N>(z, need & open), Splat<N>(t)));
}
template <int N>
Mask<N> MagnitudeAbove(const LaneComplex<N>& z, double t, Mask<N> need) {
  const Order<N> o = SquaredOrderTo<N>(z, Splat<N>(t));
  const Mask<N> open = Undecided(o);
  return o.greater | (open & IsAbove(Abs<N>(z, need & open), Splat<N>(t)));
}

// IsBelow (Abs (a), Abs (b)) and IsAbove (Abs (a), Abs (b)).
template <int N>
Mask<N> MagnitudeLess(const LaneComplex<N>& a, const LaneComplex<N>& b, Mask<N> need) {
  const Order<N> o = SquaredOrder(a, b);
  const Mask<N> open = Undecided(o);
  if (!Any(need & open)) return o.less;
  return o.less | (open & IsBelow(Abs<N>(a, need & open), Abs<N>(b, need & open)));
}
template <int N>
Mask<N> MagnitudeGreater(const LaneComplex<N>& a, const LaneComplex<N>& b, Mask<N> need) {
  const Order<N> o = SquaredOrder(a, b);
  const Mask<N> open = Undecided(o);
  if (!Any(need & open)) return o.greater;
  return o.greater | (open & IsAbove(Abs<N>(a, need & open), Abs<N>(b, need & open)));
}

// EqualOrNaN (Abs (z), 0) and Abs (z) is NaN, without Abs.
template <int N>
Mask<N> MagnitudeZeroOrNaN(const LaneComplex<N>& z) {
  const Mask<N> inf = IsInf(z.re) | IsInf(z.im);
  const Mask<N> nan = IsNaN(z.re) | IsNaN(z.im);
  return ~inf & (nan | ((z.re == 0.0) & (z.im == 0.0)));
}
template <int N>
Mask<N> MagnitudeIsNaN(const LaneComplex<N>& z) {
  return ~IsInf(z.re) & ~IsInf(z.im) & (IsNaN(z.re) | IsNaN(z.im));
}

}  // namespace XF_LANES_ISA
}  // namespace lanes
