#include "engine/affine_power.h"

#include <cmath>

#include "complex/complex_matrix4.h"
#include "engine/block_power.h"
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
  const double tx = t[0], ty = t[1], tz = t[2];
  const double length = std::sqrt(((0.0 + tx * tx) + ty * ty) + tz * tz);
  // About 1 for a short translation, about its length for a long one.
  const double c = length + std::exp(-length);
  for (int k = 0; k < 3; ++k) t[k] = static_cast<float>(static_cast<double>(t[k]) / c);
  AffinePowCore(m, u);
  for (int k = 0; k < 3; ++k) t[k] = static_cast<float>(c * static_cast<double>(t[k]));
}

void AffinePowCore(Matrix3& m, double u) {
  Complex eigenvalues[4] = {};
  ComplexMatrix4 T;
  T.FromMatrix3(m);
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
  T.ToMatrix3(m);
  ImagZero = kImagZeroUnresolved;
}
