#include "engine/affine_power.h"

#include <cmath>

#include "engine/block_power.h"
#include "engine/complex_matrix4.h"
#include "engine/eigenvalue_order.h"
#include "engine/eigenvalues.h"
#include "engine/jordan_decoupling.h"
#include "engine/power_state.h"
#include "reduction/triangular_reduction.h"

namespace {

// A Jordan block runs on while the superdiagonal link exceeds this (the links are 1 or 0).
constexpr double kBlockLinkAbove = 0.5;

// Raises every diagonal block of the Jordan form T to the power u.
void PowerEachBlock(ComplexMatrix4& T, double u) {
  int first = 0;
  do {
    int end = first + 1;
    while (end < 4 && T(end - 1, end).re > kBlockLinkAbove) ++end;
    JordanBlockPower(T, first, end, u);
    first = end;
  } while (first != 4);
}

// The column-vector embedding of a double affine map: the linear part transposed, the
// translation as column 3, row 3 = (0, 0, 0, 1).
ComplexMatrix4 Embed(const Affine64& m) {
  ComplexMatrix4 T;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) T(r, c) = Complex(m.m[c][r], 0.0);
  T(3, 0) = Complex(0.0, 0.0);
  T(3, 1) = Complex(0.0, 0.0);
  T(3, 2) = Complex(0.0, 0.0);
  T(3, 3) = Complex(1.0, 0.0);
  return T;
}

void WriteRealParts(const ComplexMatrix4& T, Affine64& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) m.m[c][r] = T(r, c).re;
}

// About 1 for a short translation, about its length for a long one.
double TranslationScale(double tx, double ty, double tz) {
  const double length = std::sqrt(((0.0 + tx * tx) + ty * ty) + tz * tz);
  return length + std::exp(-length);
}

}  // namespace

int SetPowerMode(int mode) {
  PowerMode = mode;
  return mode;
}

Matrix3 AffinePow(const Matrix3& source, double u) {
  Matrix3 result = source;
  result.flags &= ~Matrix3::IDENT_BITS;
  AffinePowInPlace(result, u);
  return result;
}

void AffinePowInPlace(Matrix3& m, double u) {
  float* t = m.m[3];
  const double c = TranslationScale(t[0], t[1], t[2]);
  for (int k = 0; k < 3; ++k) t[k] = static_cast<float>(static_cast<double>(t[k]) / c);
  AffinePowCore(m, u);
  for (int k = 0; k < 3; ++k) t[k] = static_cast<float>(c * static_cast<double>(t[k]));
}

Affine64 AffinePow(const Affine64& source, double u) {
  Affine64 m = source;
  double* t = m.m[3];
  const double c = TranslationScale(t[0], t[1], t[2]);
  for (int k = 0; k < 3; ++k) t[k] = t[k] / c;
  AffinePowCore(m, u);
  for (int k = 0; k < 3; ++k) t[k] = c * t[k];
  return m;
}

void AffinePowCore(Matrix3& m, double u) {
  Affine64 w = Widen(m);
  AffinePowCore(w, u);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = static_cast<float>(w.m[r][c]);
}

void AffinePowCore(Affine64& m, double u) {
  Complex eigenvalues[4] = {};
  ComplexMatrix4 T = Embed(m);
  ComplexMatrix4 Pinv;
  ComplexMatrix4 P;

  const bool resolved = ComputeEigenvalues(m, eigenvalues);
  // Imaginary parts that the closed form resolves above its rounding are genuine.
  ImagZero = resolved ? kImagZeroResolved : kImagZeroUnresolved;
  SortEigenvalues(eigenvalues);
  ReduceToTriangular(T, Pinv, P, eigenvalues);

  ResetLinkScale();
  DecoupleBlocks(T, Pinv, P);
  NegativePairState.negCount = 0;
  NegativePairState.pairBlock = 0;
  PowerEachBlock(T, u);
  FixUpNegativePairs(T);
  ResetLinkScale();

  PreMultiply(P, T);
  PostMultiply(T, Pinv);
  WriteRealParts(T, m);
  ImagZero = kImagZeroUnresolved;
}
