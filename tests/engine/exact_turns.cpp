/*
 * Computes rotations and fractional screw motions in long double, narrowing to float or double
 * only where a Matrix3 or Affine64 is filled or an error measure returned. A linear part goes
 * through RepresentedTurn, which strips the uniform scale, finds the nearest rotation and reads
 * off axis and angle. ScrewPath then takes such a turn, or its counterpart from OtherWayRound, and
 * rebuilds the motion at parameter u from the turn plus the key's determinant and translation. The
 * other functions measure how far a matrix is from rigid, or build matrices with a chosen
 * structure. No state is shared between calls.
 */
#include "exact_turns.h"

#include <algorithm>
#include <cmath>

namespace exact {

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

Linear3 Identity() {
  Linear3 x;
  for (int i = 0; i < 3; ++i) x.a[i][i] = 1.0L;
  return x;
}

// The cyclic indices carry the cofactor sign, so no alternating factor is needed: for i = 0, j = 1
// the term is a21 a02 - a22 a01. The determinant must be nonzero, since it is divided by
// unchecked.
Linear3 Inverse(const Linear3& x) {
  const long double d = Det(x);
  Linear3 inv;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cofactor of (j, i), by the cyclic rule.
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      inv.a[i][j] = (x.a[r0][c0] * x.a[r1][c1] - x.a[r0][c1] * x.a[r1][c0]) / d;
    }
  return inv;
}

Linear3 Scaled(const Linear3& x, long double s) {
  Linear3 y = x;
  for (auto& row : y.a)
    for (long double& e : row) e *= s;
  return y;
}

// The orthogonal polar factor, by Newton's iteration X := (X + X^-T) / 2.
Linear3 NearestRotation(Linear3 x) {
  for (int k = 0; k < 100; ++k) {
    // Taken from the whole of x before the loop below overwrites it entry by entry. Each pass
    // moves every singular value towards 1, for example 2, 1.25, 1.025, and keeps the
    // determinant's sign.
    const Linear3 inverseT = Transposed(Inverse(x));
    long double change = 0.0L;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const long double next = 0.5L * (x.a[i][j] + inverseT.a[i][j]);
        change = std::max(change, std::fabs(next - x.a[i][j]));
        x.a[i][j] = next;
      }
    if (change < 1e-19L) break;
  }
  return x;
}

void Normalise(long double (&v)[3]) {
  const long double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (long double& e : v) e /= n;
}

}  // namespace

Linear3 operator*(const Linear3& x, const Linear3& y) {
  Linear3 p;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p.a[i][j] += x.a[i][k] * y.a[k][j];
  return p;
}

Linear3 Transposed(const Linear3& x) {
  Linear3 t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.a[i][j] = x.a[j][i];
  return t;
}

long double Det(const Linear3& x) {
  const auto& a = x.a;
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

Linear3 LinearPart(const Matrix3& m) {
  Linear3 x;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) x.a[i][j] = m.m[i][j];
  return x;
}

Linear3 LinearPart(const Affine64& m) {
  Linear3 x;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) x.a[i][j] = m.m[i][j];
  return x;
}

// The rows are the transpose of the usual column-vector rotation: a quarter turn about z gives (0,
// 1, 0), (-1, 0, 0), (0, 0, 1). The axis must already be unit length.
Linear3 TurnRows(const long double axis[3], long double angle) {
  const long double x = axis[0], y = axis[1], z = axis[2];
  const long double c = std::cos(angle), s = std::sin(angle), t = 1.0L - c;
  Linear3 r;
  const long double rows[3][3] = {{t * x * x + c, t * x * y + s * z, t * x * z - s * y},
                                  {t * x * y - s * z, t * y * y + c, t * y * z + s * x},
                                  {t * x * z + s * y, t * y * z - s * x, t * z * z + c}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.a[i][j] = rows[i][j];
  return r;
}

AxisAngle RepresentedTurn(const Linear3& x) {
  const long double scale = std::cbrt(std::fabs(Det(x)));
  const Linear3 r = NearestRotation(Scaled(x, 1.0L / scale));
  // Rows r = c I + (1 - c) n n^T + s K with K n = 0 antisymmetric: sin times the axis from
  // the antisymmetric part; beyond a quarter turn the axis line from the symmetric part,
  // which stays well conditioned up to a half turn.
  long double v[3] = {0.5L * (r.a[1][2] - r.a[2][1]), 0.5L * (r.a[2][0] - r.a[0][2]),
                      0.5L * (r.a[0][1] - r.a[1][0])};
  const long double sine = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const long double cosine = 0.5L * ((r.a[0][0] + r.a[1][1] + r.a[2][2]) - 1.0L);
  AxisAngle turn;
  turn.angle = std::atan2(sine, cosine);
  long double n[3] = {v[0], v[1], v[2]};
  // Row `best` of the symmetric part, less the cosine on its diagonal, is (1 - c) n[best] n; the
  // largest diagonal entry picks the largest |n[best]|. A half turn about z has diagonal (-1, -1,
  // 1) and cosine -1, so n becomes (0, 0, 2) before normalising.
  if (cosine < 0.0L) {
    int best = 0;
    for (int k = 1; k < 3; ++k)
      if (r.a[k][k] > r.a[best][best]) best = k;
    for (int k = 0; k < 3; ++k)
      n[k] = 0.5L * (r.a[best][k] + r.a[k][best]) - (k == best ? cosine : 0.0L);
  }
  Normalise(n);
  // The symmetric part gives the axis only up to sign, so it is matched to v, which is the axis
  // times a non-negative sine. At an exact half turn v is zero and either sign describes the same
  // rotation.
  const long double sense = n[0] * v[0] + n[1] * v[1] + n[2] * v[2] < 0.0L ? -1.0L : 1.0L;
  for (int k = 0; k < 3; ++k) turn.axis[k] = sense * n[k];
  return turn;
}

// Both descriptions give the same matrix at the full turn but different paths: 170 degrees about z
// becomes 190 about -z, so halfway they stand at 85 and 95 degrees in opposite directions.
AxisAngle OtherWayRound(const AxisAngle& t) {
  AxisAngle o;
  for (int k = 0; k < 3; ++k) o.axis[k] = -t.axis[k];
  o.angle = 2.0L * kPi - t.angle;
  return o;
}

Homogeneous ScrewPath(const Matrix3& key, const AxisAngle& turn, double u) {
  const long double logScale = std::log(std::fabs(Det(LinearPart(key)))) / 3.0L;
  const Linear3 a = Scaled(TurnRows(turn.axis, turn.angle), std::exp(logScale));
  const Linear3 au = Scaled(TurnRows(turn.axis, u * turn.angle), std::exp(u * logScale));
  // (A - I + n n^T) is A - I across the axis and s on it: invertible for any turn but none.
  Linear3 shifted = a, auMinusI = au;
  for (int i = 0; i < 3; ++i) {
    shifted.a[i][i] -= 1.0L;
    auMinusI.a[i][i] -= 1.0L;
    for (int j = 0; j < 3; ++j) shifted.a[i][j] += turn.axis[i] * turn.axis[j];
  }
  // The added n n^T only affects the component along the axis, which is handled separately, so it
  // leaves the off-axis result unchanged. At u = 1 this product reduces to the identity across the
  // axis and returns the key's own translation there.
  const Linear3 across = auMinusI * Inverse(shifted);
  // This is (s^u - 1) / (s - 1), with expm1 keeping digits when s is near 1; s = 4 and u = 0.5
  // give 1/3. At s = 1 the quotient would be 0/0, so its limit u is used.
  const long double along = logScale == 0.0L ? static_cast<long double>(u)
                                             : std::expm1(u * logScale) / std::expm1(logScale);
  long double t[3], onAxis = 0.0L;
  for (int k = 0; k < 3; ++k) {
    t[k] = key.m[3][k];
    onAxis += t[k] * turn.axis[k];
  }
  Homogeneous h;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) h.a[i][j] = au.a[i][j];
  for (int j = 0; j < 3; ++j) {
    long double offAxis = 0.0L;
    for (int k = 0; k < 3; ++k) offAxis += (t[k] - onAxis * turn.axis[k]) * across.a[k][j];
    h.a[3][j] = offAxis + onAxis * along * turn.axis[j];
  }
  h.a[3][3] = 1.0L;
  return h;
}

double RigidityError(const Matrix3& m, long double scale) {
  const Linear3 l = Scaled(LinearPart(m), 1.0L / scale);
  const Linear3 g = Transposed(l) * l;
  const Linear3 i = Identity();
  long double worst = 0.0L;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const long double d = std::fabs(g.a[r][c] - i.a[r][c]);
      // std::max would keep `worst` when compared with NaN and hide it, so NaN is reported as an
      // infinite error.
      if (std::isnan(d)) return INFINITY;
      worst = std::max(worst, d);
    }
  return static_cast<double>(worst);
}

double LargestEntry(const Matrix3& m) {
  double largest = 0.0;
  for (const auto& row : m.m)
    for (const float x : row) {
      // Returned at once because std::max would otherwise drop the NaN.
      if (std::isnan(x)) return NAN;
      largest = std::max(largest, std::fabs(double(x)));
    }
  return largest;
}

Matrix3 Rounded(const Linear3& rows, const float (&t)[3]) {
  Matrix3 m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = static_cast<float>(rows.a[i][j]);
  for (int j = 0; j < 3; ++j) m.m[3][j] = t[j];
  m.flags = 0;
  return m;
}

// The product acts on columns, so it is transposed while being copied into the row-vector layout.
Affine64 SimilarInColumns(const Linear3& basis, const Linear3& jordan, const double (&t)[3]) {
  const Linear3 columns = basis * jordan * Inverse(basis);
  Affine64 m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = static_cast<double>(columns.a[j][i]);
  for (int j = 0; j < 3; ++j) m.m[3][j] = t[j];
  return m;
}

// The shear has determinant 1 and the turn is orthonormal, so the basis stays invertible for any
// finite shear.
Linear3 ShearedTurnedBasis(const long double axis[3], long double angle, long double shear) {
  Linear3 sheared = Identity();
  sheared.a[0][1] = shear;
  return Transposed(TurnRows(axis, angle)) * sheared;
}

}  // namespace exact
