/*
 * Multiplies, inverts and measures affine transforms held as 4x3 doubles, the fourth column (0, 0,
 * 0, 1) being implied.
 */
#include "affine/affine64.h"

#include <algorithm>
#include <cmath>

Affine64 operator*(const Affine64& x, const Affine64& y) {
  Affine64 p;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) {
      double sum = x.m[r][0] * y.m[0][c] + x.m[r][1] * y.m[1][c] + x.m[r][2] * y.m[2][c];
      // The implied fourth column holds 1 only in row 3, so only that row picks up y's
      // translation.
      if (r == 3) sum += y.m[3][c];
      p.m[r][c] = sum;
    }
  }
  return p;
}

Affine64 Inverse(const Affine64& a) {
  const double(*l)[3] = a.m;
  Affine64 inv;
  // Adjugate of the linear part, transposed into place.
  inv.m[0][0] = l[1][1] * l[2][2] - l[1][2] * l[2][1];
  inv.m[0][1] = l[0][2] * l[2][1] - l[0][1] * l[2][2];
  inv.m[0][2] = l[0][1] * l[1][2] - l[0][2] * l[1][1];
  inv.m[1][0] = l[1][2] * l[2][0] - l[1][0] * l[2][2];
  inv.m[1][1] = l[0][0] * l[2][2] - l[0][2] * l[2][0];
  inv.m[1][2] = l[0][2] * l[1][0] - l[0][0] * l[1][2];
  inv.m[2][0] = l[1][0] * l[2][1] - l[1][1] * l[2][0];
  inv.m[2][1] = l[0][1] * l[2][0] - l[0][0] * l[2][1];
  inv.m[2][2] = l[0][0] * l[1][1] - l[0][1] * l[1][0];
  const double det = l[0][0] * inv.m[0][0] + l[0][1] * inv.m[1][0] + l[0][2] * inv.m[2][0];
  const double scale = 1.0 / det;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) inv.m[r][c] *= scale;
  // Needs the linear part already scaled by 1/det: for 2 on the diagonal and translation (4, 0,
  // 0), inv has 0.5 there and -(4 * 0.5) = -2 here.
  for (int c = 0; c < 3; ++c)
    inv.m[3][c] = -(a.m[3][0] * inv.m[0][c] + a.m[3][1] * inv.m[1][c] + a.m[3][2] * inv.m[2][c]);
  return inv;
}

double LargestElement(const Affine64& a) {
  double largest = 0.0;
  for (const auto& row : a.m)
    for (double x : row) {
      // std::max(largest, NaN) returns largest, as the comparison is false, so a NaN would vanish
      // without this test.
      if (std::isnan(x)) return NAN;
      largest = std::max(largest, std::fabs(x));
    }
  return largest;
}
