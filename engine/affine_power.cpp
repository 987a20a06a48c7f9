/*
 * Raises affine transforms to a real power by decomposing the source and then raising the
 * decomposition. The entry points differ in precision and in how they treat the flags, and
 * PowerMode stays in force until it is set again.
 */
#include "engine/affine_power.h"

#include "engine/power_decomposition.h"
#include "engine/power_state.h"

int SetPowerMode(int mode) {
  PowerMode = mode;
  return mode;
}

Matrix3 AffinePow(const Matrix3& source, double u) {
  PowerDecomposition d;
  DecomposeAffine(source, d);
  return RaiseAffine(d, u);
}

void AffinePowInPlace(Matrix3& m, double u) {
  PowerDecomposition d;
  DecomposeAffine(m, d);
  // The assignment below overwrites the flags as well.
  const uint32_t flags = m.flags;
  m = RaiseAffine(d, u);
  m.flags = flags;
}

Affine64 AffinePow(const Affine64& source, double u) {
  PowerDecomposition d;
  DecomposeAffine(source, d);
  return RaiseAffine64(d, u);
}

void AffinePowCore(Matrix3& m, double u) {
  PowerDecomposition d;
  DecomposeCore(Widen(m), d);
  const Affine64 raised = RaiseCore(d, u);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = static_cast<float>(raised.m[r][c]);
}
