/*
 * Both power classes fill d_ in the constructor and only read it when called, so raising never
 * decomposes again. The eigenvalue test needs no power object: it computes the roots afresh on
 * each call.
 */
#include "engine/affine_power.h"

#include "engine/block_power.h"
#include "engine/eigenvalues.h"

AffinePower::AffinePower(const Matrix3& source, PowerMode mode) {
  DecomposeAffine(source, mode, d_);
}

Matrix3 AffinePower::operator()(double u) const {
  return RaiseAffine(d_, u);
}

AffinePower64::AffinePower64(const Affine64& source, PowerMode mode) {
  DecomposeAffine(source, mode, d_);
}

Affine64 AffinePower64::operator()(double u) const {
  return RaiseAffine64(d_, u);
}

bool HasNegativeRealEigenvalue(const Matrix3& m) {
  Complex roots[4];
  ComputeEigenvalues(m, roots);
  // Entry 0 is the homogeneous row's 1; the linear part's roots follow.
  for (int k = 1; k < 4; ++k)
    if (IsNegativeReal(roots[k], kImagZeroUnresolved)) return true;
  return false;
}
