/*
 * Converts the twelve elements between float and double; a round trip keeps their values but not
 * the flags word.
 */
#include "engine/affine64.h"

Affine64 Widen(const Matrix3& m) {
  Affine64 w;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) w.m[r][c] = m.m[r][c];
  return w;
}

Matrix3 Narrow(const Affine64& a) {
  Matrix3 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = static_cast<float>(a.m[r][c]);
  out.flags = 0;
  return out;
}
