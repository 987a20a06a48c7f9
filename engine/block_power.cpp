#include "engine/block_power.h"

#include <cassert>
#include <cmath>

#include "complex/magnitude_tests.h"
#include "engine/negative_pairs.h"

namespace {

bool IsZeroOrNaN(double v) {
  return EqualOrNaN(v, 0.0);
}

// Size 1 and size 3 or more: counted, and the first two remembered for pairing.
void RecordNegativeBlock(BlockWalk& walk, int first) {
  if (walk.negCount < 2) walk.negIndex[walk.negCount] = first;
  walk.negCount = walk.negCount + 1;
}

// T(a, a+k) := binom(u, k) lambda^(u-k), then every row the one above shifted right.
void FillBinomialBlock(ComplexMatrix4& T, int a, int end, const Complex& lambda, double u) {
  const int n = end - a;
  double coef = 1.0;
  for (int k = 1; k < n; ++k) {
    const double kd = k;
    // Builds binom(u, k) from the previous coefficient: for u = 0.5, k = 1 gives 0.5 and k = 2
    // gives (-0.5 / 2) * 0.5 = -0.125.
    coef = ((u - (kd - 1.0)) / kd) * coef;
    const Complex q = ComplexPow(lambda, Complex(u - kd, 0.0));
    T(a, a + k) = Complex(q.re * coef, q.im * coef);
  }
  for (int j = a + 1; j < end; ++j)
    for (int c = j; c < end; ++c) T(j, c) = T(j - 1, c - 1);
}

// x + iy = lambda^u on the diagonal at i and j becomes x I + y G, G the plane's orthonormal
// quarter turn in the pair's basis. Each term that an orthonormal basis makes exact is
// skipped there, so such pairs keep the plain rotation's bits.
void TurnInPlane(ComplexMatrix4& T, int i, int j, const NegativePlane& plane) {
  const double X1 = T(i, i).re, Y1 = T(i, i).im;
  const double X2 = T(j, j).re, Y2 = T(j, j).im;
  T(i, i) = Complex(plane.gamma == 0.0 ? X1 : X1 - plane.gamma * Y1, 0.0);
  T(i, j) = Complex(plane.sigma == 1.0 ? -Y2 : -(plane.sigma * Y2), 0.0);
  T(j, i) = Complex(plane.rho == 1.0 ? Y1 : plane.rho * Y1, 0.0);
  T(j, j) = Complex(plane.gamma == 0.0 ? X2 : X2 + plane.gamma * Y2, 0.0);
}

// The rotation by pi u of a coupled pair: the plane's rigid one where its metric is known,
// else the one the coupling itself defines as a complex structure.
void CoupledRotation(const BlockWalk& walk, double t, double xi, double l1, double l2, double sgn,
                     double r[4]) {
  const double phi = kHalfTurn * walk.u;
  const double cs = std::cos(phi);
  const double sn = std::sin(phi);
  const NegativePlane& plane = walk.plane;
  if (plane.valid) {
    const double gg = sgn * plane.gamma;
    r[0] = cs - gg * sn;
    r[1] = -(plane.sigma * sn);
    r[2] = plane.rho * sn;
    r[3] = cs + gg * sn;
    return;
  }
  const double gam = std::fabs(t) > 1.0 ? xi / (l1 - l2) : kCoupleAbove * t;
  r[0] = cs - gam * sn;
  r[1] = -((1.0 + gam * gam) * sn);
  r[2] = sn;
  r[3] = cs + gam * sn;
}

// (m1 - m2)^-1 (m1^p - m2^p), without the cancellation of the plain difference.
double DividedPower(double m2, double g, double p) {
  return std::pow(m2, p) * (std::expm1(p * std::log1p(g / m2)) / g);
}

// The coupled pair's block K^(alpha u) Rot(pi u) K^(beta u), K = -[[l1, x], [0, l2]] the
// pair's positive part: the rotation sits between the two factors of K's power, inside by
// beta = min (1, (kCoupleAbove / c)^2) for the pair's c = x / (l1 - l2), so the result is
// bounded for any coupling and equals the uncoupled rotation of the pair at |c| =
// kCoupleAbove. The coupling's phase e is carried on the off-diagonal entries.
void PowerCoupledPair(ComplexMatrix4& T, int i, int j, const BlockWalk& walk) {
  const double u = walk.u;
  const CoupledPair& pair = walk.pair;
  const double l1 = pair.coupleLambda[0];
  const double l2 = pair.coupleLambda[1];
  const double m1 = -l1;
  const double m2 = -l2;
  const double g = m1 - m2;
  double xi = Abs(pair.coupling);
  if (!(l1 > l2) && pair.coupling.re < 0.0) xi = -xi;
  const Complex e(pair.coupling.re / xi, pair.coupling.im / xi);
  const double t = (kCoupleAbove * (l1 - l2)) / xi;
  const double beta = std::fabs(t) > 1.0 ? 1.0 : t * t;  // a NaN t takes t * t
  const double alpha = 1.0 - beta;

  double r[4];
  CoupledRotation(walk, t, xi, l1, l2, e.re > 0.0 ? 1.0 : -1.0, r);
  const double p = alpha * u;
  const double q = beta * u;
  const double a1 = std::pow(m1, p);
  const double a2 = std::pow(m2, p);
  const double kp = -(xi * DividedPower(m2, g, p));
  const double b1 = std::pow(m1, q);
  const double b2 = std::pow(m2, q);
  const double kq = -(xi * DividedPower(m2, g, q));
  const double w00 = a1 * r[0] + kp * r[2];
  const double w01 = a1 * r[1] + kp * r[3];
  const double w10 = a2 * r[2];
  const double w11 = a2 * r[3];
  const double R00 = w00 * b1;
  const double R01 = w00 * kq + w01 * b2;
  const double R10 = w10 * b1;
  const double R11 = w10 * kq + w11 * b2;
  T(i, i) = Complex(R00, 0.0);
  T(i, j) = Complex(R01 * e.re, R01 * e.im);
  T(j, i) = Complex(R10 * e.re, -(R10 * e.im));
  T(j, j) = Complex(R11, 0.0);
}

}  // namespace

bool IsNegativeReal(const Complex& z, double imagZero) {
  return IsBelow(std::fabs(z.im), imagZero) && IsBelow(z.re, 0.0);
}

Complex ComplexPow(const Complex& x, const Complex& y) {
  const bool realBase = IsZeroOrNaN(x.im);
  const bool realExponent = IsZeroOrNaN(y.im);
  if (realBase && realExponent && !(x.re > 0.0)) {
    const double m = std::pow(-x.re, y.re);
    const double phi = std::atan2(x.im, x.re) * y.re;
    return Complex(m * std::cos(phi), m * std::sin(phi));
  }
  if (realExponent && realBase) return Complex(std::pow(x.re, y.re), 0.0);
  if (realExponent) return Exp(y.re * Log(x));
  if (realBase) return Exp(y * std::log(x.re));
  return Exp(y * Log(x));
}

void JordanBlockPower(ComplexMatrix4& T, int first, int end, BlockWalk& walk) {
  const int a = first;
  const double u = walk.u;
  Complex lambda = T(a, a);
  if (IsBelow(std::fabs(lambda.im), walk.imagZero)) lambda.im = +0.0;
  const Complex p = ComplexPow(lambda, Complex(u, 0.0));
  T(a, a) = p;

  if (walk.rotateNegatives && IsNegativeReal(lambda, walk.imagZero)) {
    if (end - a == 2) {
      walk.jordanFactor = u / lambda.re;
      walk.pairBlock = a + 1;
      T(a, a + 1) = Complex();
      T(a + 1, a + 1) = p;
      return;
    }
    RecordNegativeBlock(walk, a);
  }
  FillBinomialBlock(T, a, end, lambda, u);
}

void FixUpNegativePairs(ComplexMatrix4& T, const BlockWalk& walk) {
  // A size-2 negative block takes precedence over recorded size-1 blocks.
  const bool block = walk.pairBlock != 0;
  if (!block && walk.negCount < 2) return;
  const int i = block ? walk.pairBlock - 1 : walk.negIndex[0];
  const int j = block ? walk.pairBlock : walk.negIndex[1];
  const NegativePlane& plane = walk.plane;
  assert(!plane.valid || (plane.i == i && plane.j == j));
  if (plane.valid) {
    TurnInPlane(T, i, j, plane);
  } else {
    const Complex A = T(i, i);
    const Complex B = T(j, j);
    T(i, i) = Complex(A.re, 0.0);
    T(i, j) = Complex(-B.im, 0.0);
    T(j, i) = Complex(A.im, 0.0);
    T(j, j) = Complex(B.re, 0.0);
  }
  if (!block) {
    if (walk.pair.coupled) PowerCoupledPair(T, i, j, walk);
    return;
  }

  // The size-2 block: without the plane's metric, rotate in the basis where the chain link
  // keeps its magnitude, so the result stays bounded however small the link was before it
  // was scaled to 1. The metric already makes the rotation rigid in the world.
  const double s = walk.linkScale.at[j];
  if (!plane.valid && !EqualOrNaN(s, 1.0)) {
    T(j, i) = T(j, i) * s;
    T(i, j) = Complex(T(i, j).re / s, T(i, j).im / s);
  }
  const double f = walk.jordanFactor;
  T(i, i) = T(i, i) + f * T(j, i);
  T(i, j) = T(i, j) + f * T(j, j);
}
