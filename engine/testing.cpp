/*
 * Decomposes and raises a matrix once, leaving its translation unscaled and its flags word
 * untouched.
 */
#include "engine/testing.h"

void AffinePowCore(Matrix3& m, double u, PowerMode mode) {
  PowerDecomposition d;
  DecomposeCore(Widen(m), mode, d);
  const Affine64 raised = RaiseCore(d, u);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = static_cast<float>(raised.m[r][c]);
}
