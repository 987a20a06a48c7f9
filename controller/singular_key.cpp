/*
 * Tests a key by its determinant first and by its inverse second. A NaN determinant does not equal
 * 0, so such a key goes on to the finiteness test.
 */
#include "controller/singular_key.h"

#include <cmath>

double LinearDeterminant(const Matrix3& m) {
  const double a = m[0][0], b = m[0][1], c = m[0][2];
  const double d = m[1][0], e = m[1][1], f = m[1][2];
  const double g = m[2][0], h = m[2][1], k = m[2][2];
  return (a * (e * k - f * h) - b * (d * k - f * g)) + c * (d * h - e * g);
}

bool IsSingularKey(const Matrix3& m) {
  if (LinearDeterminant(m) == 0.0) return true;
  const Matrix3 inverse = Inverse(m);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (!std::isfinite(inverse.m[r][c])) return true;
  return false;
}
