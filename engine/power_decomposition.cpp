#include "engine/power_decomposition.h"

#include <cmath>

#include "engine/block_power.h"
#include "engine/eigenvalue_order.h"
#include "engine/eigenvalues.h"
#include "engine/jordan_decoupling.h"
#include "reduction/triangular_reduction.h"

namespace {

// Raises every diagonal block of the Jordan form T to the power walk.u.
void PowerEachBlock(ComplexMatrix4& T, BlockWalk& walk) {
  int first = 0;
  do {
    int end = first + 1;
    while (end < 4 && T(end - 1, end).re > kBlockLinkAbove) ++end;
    JordanBlockPower(T, first, end, walk);
    first = end;
  } while (first != 4);
}

// The column-vector embedding of an affine map: the linear part transposed, the translation
// as column 3, row 3 = (0, 0, 0, 1).
ComplexMatrix4 Embed(const Affine64& m) {
  ComplexMatrix4 T{ComplexMatrix4::Zeros{}};  // every element written below
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) T(r, c) = Complex(m.m[c][r], 0.0);
  T(3, 0) = Complex(0.0, 0.0);
  T(3, 1) = Complex(0.0, 0.0);
  T(3, 2) = Complex(0.0, 0.0);
  T(3, 3) = Complex(1.0, 0.0);
  return T;
}

Affine64 RealParts(const ComplexMatrix4& T) {
  Affine64 m;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) m.m[c][r] = T(r, c).re;
  return m;
}

// About 1 for a short translation, about its length for a long one. Which NaN a sum or
// product of two NaNs keeps is the compiler's choice of operand order on x86, so where a NaN
// meets a NaN the one kept is written out: the exponential's here, the scaled translation's
// in ScaleBack.
double TranslationScale(double tx, double ty, double tz) {
  const double length = std::sqrt(((0.0 + tx * tx) + ty * ty) + tz * tz);
  const double e = std::exp(-length);
  return std::isnan(e) ? e : length + e;
}

float ScaleBack(double c, float t) {
  const double wide = t;
  return static_cast<float>(std::isnan(wide) ? wide : c * wide);
}

}  // namespace

void BeginCore(const Affine64& m, PowerMode mode, PowerDecomposition& d, Complex eigenvalues[4]) {
  d.T = Embed(m);
  // Pinv and P need no fill: the reduction writes both before it reads them.
  d.mode = mode;
  d.pair = CoupledPair();
  d.plane = NegativePlane();
  d.nearPlane = NearNegativePlane();

  const bool resolved = ComputeEigenvalues(m, eigenvalues);
  // Imaginary parts that the closed form resolves above its rounding are genuine.
  d.imagZero = resolved ? kImagZeroResolved : kImagZeroUnresolved;
  SortEigenvalues(eigenvalues, d.imagZero);
}

void FinishCore(PowerDecomposition& d) {
  if (d.mode == PowerMode::kPlain) {
    DecoupleBlocks(d.T, d.Pinv, d.P, d.linkScale);
    return;
  }
  DecoupleBlocksKeepingPair(d.T, d.Pinv, d.P, d.linkScale, d.imagZero, d.pair);
  d.nearPlane = FindNearNegativePlane(d.T, d.P, d.Pinv, d.imagZero);
  if (d.nearPlane.seenAsNoise) TreatAsNegativeReal(d.nearPlane, d.T);
  d.plane = FindNegativePlane(d.T, d.P, d.imagZero);
}

void DecomposeCore(const Affine64& m, PowerMode mode, PowerDecomposition& d) {
  Complex eigenvalues[4] = {};
  BeginCore(m, mode, d, eigenvalues);
  ReduceToTriangular(d.T, d.Pinv, d.P, eigenvalues);
  FinishCore(d);
}

Affine64 RaiseCore(const PowerDecomposition& d, double u) {
  const bool rotate = d.mode == PowerMode::kRotateNegatives;
  BlockWalk walk;
  walk.u = u;
  walk.rotateNegatives = rotate;
  walk.imagZero = d.imagZero;
  walk.linkScale = d.linkScale;
  walk.plane = d.plane;
  walk.pair = d.pair;
  ComplexMatrix4 T = d.T;
  PowerEachBlock(T, walk);

  // The near-negative pair leaves the principal power: its real-frame power is added after
  // the back-transform.
  const NearNegativePlane& near = d.nearPlane;
  const bool realFrame = rotate && near.valid && std::sin(kHalfTurn * u) != 0.0;
  RealBlock2 nearPower{};
  if (realFrame) {
    nearPower = NearNegativePower(near, u);
    T(near.i, near.i) = Complex(0.0, 0.0);
    T(near.i + 1, near.i + 1) = Complex(0.0, 0.0);
  }
  FixUpNegativePairs(T, walk);

  PreMultiply(d.P, T);
  PostMultiply(T, d.Pinv);
  if (realFrame) AddNearNegativePower(near, nearPower, T);
  return RealParts(T);
}

Affine64 ScaledSource(const Matrix3& source, PowerDecomposition& d) {
  const float* t = source.m[3];
  d.translationScale = TranslationScale(t[0], t[1], t[2]);
  d.flags = source.flags & ~Matrix3::IDENT_BITS;
  // The float entry rounds the scaled translation to float before the core. It is stored
  // in a float on purpose: GCC 12's vectoriser drops a float rounding whose result goes
  // straight into a double.
  Matrix3 scaled = source;
  for (int k = 0; k < 3; ++k)
    scaled.m[3][k] = static_cast<float>(static_cast<double>(t[k]) / d.translationScale);
  return Widen(scaled);
}

void DecomposeAffine(const Matrix3& source, PowerMode mode, PowerDecomposition& d) {
  DecomposeCore(ScaledSource(source, d), mode, d);
}

Matrix3 RaiseAffine(const PowerDecomposition& d, double u) {
  Matrix3 result = Narrow(RaiseCore(d, u));
  result.flags = d.flags;
  float* t = result.m[3];
  for (int k = 0; k < 3; ++k) t[k] = ScaleBack(d.translationScale, t[k]);
  return result;
}

Affine64 ScaledSource(const Affine64& source, PowerDecomposition& d) {
  const double* t = source.m[3];
  d.translationScale = TranslationScale(t[0], t[1], t[2]);
  d.flags = 0;
  Affine64 scaled = source;
  for (int k = 0; k < 3; ++k) scaled.m[3][k] = t[k] / d.translationScale;
  return scaled;
}

void DecomposeAffine(const Affine64& source, PowerMode mode, PowerDecomposition& d) {
  DecomposeCore(ScaledSource(source, d), mode, d);
}

Affine64 RaiseAffine64(const PowerDecomposition& d, double u) {
  Affine64 result = RaiseCore(d, u);
  for (int k = 0; k < 3; ++k) {
    const double t = result.m[3][k];
    result.m[3][k] = std::isnan(t) ? t : d.translationScale * t;
  }
  return result;
}
