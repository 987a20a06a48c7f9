/*
 * Works out the plane in which a power turns negative eigenvalues, and raises a complex pair close
 * to the negative axis in a real frame. FindNearNegativePlane has to come first, because a pair it
 * reports as seenAsNoise must pass through TreatAsNegativeReal before FindNegativePlane reads T's
 * diagonal. For a valid near pair, NearNegativePower builds a 2x2 block in the frame e1, e2, and
 * AddNearNegativePower adds it after the back-transform. Both finders return a record with valid
 * false when the pair is absent or its geometry degenerates.
 */
#include "engine/negative_pairs.h"

#include <cmath>
#include <limits>

#include "complex/magnitude_tests.h"
#include "engine/block_power.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The indices FixUpNegativePairs will rotate after a mode-0 block walk over T: the same walk
// without the powers.
bool RotatedPairOf(const ComplexMatrix4& T, double imagZero, int& i, int& j) {
  int negCount = 0;
  int negIndex[2] = {};
  // 0 can stand for none because the second row of a size-2 block is at least 1.
  int pairBlock = 0;
  for (int first = 0; first != 4;) {
    int end = first + 1;
    while (end < 4 && T(end - 1, end).re > kBlockLinkAbove) ++end;
    Complex lambda = T(first, first);
    if (IsBelow(std::fabs(lambda.im), imagZero)) lambda.im = +0.0;
    if (IsNegativeReal(lambda, imagZero)) {
      if (end - first == 2) {
        pairBlock = first + 1;
      } else {
        if (negCount < 2) negIndex[negCount] = first;
        ++negCount;
      }
    }
    first = end;
  }
  // A size-2 block takes precedence over separate negative blocks, whatever their number.
  if (pairBlock != 0) {
    i = pairBlock - 1;
    j = pairBlock;
    return true;
  }
  i = negIndex[0];
  j = negIndex[1];
  return negCount >= 2;
}

// The first complex pair z, conj(z) on T's diagonal with z in the upper half plane left of
// the imaginary axis and not itself counted as a negative real; -1 when none.
int NearNegativePairIndex(const ComplexMatrix4& T, double imagZero) {
  for (int i = 0; i < 3; ++i) {
    const Complex z = T(i, i);
    const Complex w = T(i + 1, i + 1);
    // The conjugate test is exact: entries that differ in the last bit are not taken as a pair.
    if (z.re < 0.0 && z.im > 0.0 && w.re == z.re && w.im == -z.im && !IsNegativeReal(z, imagZero))
      return i;
  }
  return -1;
}

// The phase conj (sqrt (S / |S|)) that makes ph^2 S real and positive, from real operations.
bool HalfPhase(const Complex& S, Complex& ph) {
  const double m = Abs(S);
  // Phrased so that NaN fails along with zero and infinity, before the divisions by m.
  if (!(m > 0.0 && m < kInfinity)) return false;
  const double gr = S.re / m;
  const double gi = S.im / m;
  double hc, hs;
  // Half-angle formulas, branched so that the square root's argument stays at 0.5 or more and the
  // divisor cannot near zero. S = -1 gives ha = 1, hc = 0, hs = 1, so ph = -i and ph^2 S = 1.
  if (gr >= 0.0) {
    hc = std::sqrt(0.5 * (1.0 + gr));
    hs = gi / (2.0 * hc);
  } else {
    const double ha = std::sqrt(0.5 * (1.0 - gr));
    hc = std::fabs(gi) / (2.0 * ha);
    hs = std::copysign(ha, gi);
  }
  ph = Complex(hc, -hs);
  return true;
}

double Length4(const double v[4]) {
  return std::sqrt(((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]) + v[3] * v[3]);
}

// The structure's eccentricity: kappa's, capped where the frame is so oblique that the
// principal power would be large (|c| beyond ceff), and blended towards 1 (the orthonormal
// quarter turn) as the pair closes on the axis.
double BlendedEccentricity(double kappa, double ratio) {
  // c is sinh(ln kappa), inverted by kappa = c + sqrt(c^2 + 1). Beyond ceff it is reflected to
  // ceff^2 / c, so a still more oblique frame gets a smaller kbase. With ratio 0.005, ceff is 4
  // and t is 0.25; c = 8 becomes cp = 2, kbase about 4.24 and the result about 1.43. The caller's
  // ratio < kNearNegativeE0 keeps ceff's divisor positive.
  const double c = 0.5 * (kappa - 1.0 / kappa);
  const double ceff = kCoupleAbove / (1.0 - ratio / kNearNegativeE0);
  double kbase = kappa;
  if (c > ceff) {
    const double cp = (ceff * ceff) / c;
    kbase = cp + std::sqrt(cp * cp + 1.0);
  }
  const double x = ratio / kNearNegativeE0;
  const double t = x * x;
  return std::exp(t * std::log(kbase));
}

}  // namespace

NegativePlane FindNegativePlane(const ComplexMatrix4& T, const ComplexMatrix4& P, double imagZero) {
  NegativePlane plane;
  int i = 0, j = 0;
  if (!RotatedPairOf(T, imagZero, i, j)) return plane;
  const double a0 = P(0, i).re, a1 = P(1, i).re, a2 = P(2, i).re;
  const double b0 = P(0, j).re, b1 = P(1, j).re, b2 = P(2, j).re;
  const double aa = (a0 * a0 + a1 * a1) + a2 * a2;
  const double bb = (b0 * b0 + b1 * b1) + b2 * b2;
  const double ab = (a0 * b0 + a1 * b1) + a2 * b2;
  const double c0 = a1 * b2 - a2 * b1;
  const double c1 = a2 * b0 - a0 * b2;
  const double c2 = a0 * b1 - a1 * b0;
  const double A = std::sqrt((c0 * c0 + c1 * c1) + c2 * c2);
  // Parallel columns give A = 0 and span no plane. Since A^2 = aa bb - ab^2, gamma^2 - rho sigma =
  // -1: a = (2, 0, 0), b = (0, 1, 0) give A = 2, gamma = 0, rho = 2, sigma = 0.5.
  if (!(A > 0.0 && A < kInfinity && aa < kInfinity && bb < kInfinity)) return plane;
  plane.valid = true;
  plane.i = i;
  plane.j = j;
  plane.gamma = ab / A;
  plane.rho = aa / A;
  plane.sigma = bb / A;
  return plane;
}

NearNegativePlane FindNearNegativePlane(const ComplexMatrix4& T, const ComplexMatrix4& P,
                                        const ComplexMatrix4& Pinv, double imagZero) {
  NearNegativePlane n;
  const int i = NearNegativePairIndex(T, imagZero);
  if (i < 0) return n;
  for (int k = 0; k < 4; ++k)
    if (k != i && k != i + 1 && IsNegativeReal(T(k, k), imagZero)) return n;
  const Complex z = T(i, i);
  const double ratio = z.im / (-z.re);
  if (!(ratio < kNearNegativeE0)) return n;

  Complex S;
  // Squares without conjugation: once the phase makes this sum real and positive, q1 and q2 are
  // orthogonal and |q1| exceeds |q2|, up to rounding.
  for (int k = 0; k < 4; ++k) S = S + P(k, i) * P(k, i);
  Complex ph;
  if (!HalfPhase(S, ph)) return n;
  double q1[4], q2[4];
  for (int k = 0; k < 4; ++k) {
    const Complex q = ph * P(k, i);
    q1[k] = q.re;
    q2[k] = q.im;
  }
  const double s1 = Length4(q1);
  const double s2 = Length4(q2);
  // A zero q2 would make kappa infinite, so valid stays false and only i is handed on.
  if (s2 == 0.0 && s1 > 0.0 && s1 < kInfinity) {
    n.seenAsNoise = true;
    n.i = i;
    return n;
  }
  if (!(s2 > 0.0 && s1 < kInfinity)) return n;

  n.valid = true;
  n.i = i;
  n.z = z;
  n.kappa = s1 / s2;
  n.kappaR = BlendedEccentricity(n.kappa, ratio);
  for (int k = 0; k < 4; ++k) {
    n.e1[k] = q1[k] / s1;
    n.e2[k] = q2[k] / s2;
  }
  // Real part of the pair's spectral projector, P's columns i, i+1 times Pinv's rows.
  auto projector = [&](int r, int c) {
    const Complex p = P(r, i), w = Pinv(i, c), p2 = P(r, i + 1), w2 = Pinv(i + 1, c);
    return (p.re * w.re - p.im * w.im) + (p2.re * w2.re - p2.im * w2.im);
  };
  for (int c = 0; c < 4; ++c) {
    const double p0 = projector(0, c), p1 = projector(1, c), p2 = projector(2, c),
                 p3 = projector(3, c);
    n.f1[c] = ((n.e1[0] * p0 + n.e1[1] * p1) + n.e1[2] * p2) + n.e1[3] * p3;
    n.f2[c] = ((n.e2[0] * p0 + n.e2[1] * p1) + n.e2[2] * p2) + n.e2[3] * p3;
  }
  return n;
}

void TreatAsNegativeReal(const NearNegativePlane& n, ComplexMatrix4& T) {
  T(n.i, n.i).im = 0.0;
  T(n.i + 1, n.i + 1).im = 0.0;
}

RealBlock2 NearNegativePower(const NearNegativePlane& n, double u) {
  // -z lies near the positive axis, away from the power's branch cut; the half turn taken out
  // returns as phi, since z^u = (-z)^u e^(i pi u) in the upper half plane. At u = 1, sn is about 0
  // and kappaR all but drops out, leaving m00 = z.re and m01 = z.im kappa.
  const Complex k = ComplexPow(Complex(-n.z.re, -n.z.im), Complex(u, 0.0));
  const double phi = kHalfTurn * u;
  const double cs = std::cos(phi);
  const double sn = std::sin(phi);
  const double rk = k.re;
  const double ik = k.im;
  RealBlock2 m;
  m.m00 = rk * cs - (ik * sn) * (n.kappa / n.kappaR);
  m.m01 = (rk * sn) * n.kappaR + (ik * cs) * n.kappa;
  m.m10 = -((rk * sn) / n.kappaR) - (ik * cs) / n.kappa;
  m.m11 = rk * cs - (ik * sn) * (n.kappaR / n.kappa);
  return m;
}

void AddNearNegativePower(const NearNegativePlane& n, const RealBlock2& m, ComplexMatrix4& T) {
  double v1[4], v2[4];
  for (int c = 0; c < 4; ++c) {
    v1[c] = m.m00 * n.f1[c] + m.m01 * n.f2[c];
    v2[c] = m.m10 * n.f1[c] + m.m11 * n.f2[c];
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) T(r, c).re = T(r, c).re + (n.e1[r] * v1[c] + n.e2[r] * v2[c]);
}
