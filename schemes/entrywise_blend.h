#pragma once

#include "controller/singular_key.h"
#include "hostapi/matrix3.h"

// A segment with a singular key at either end has no power path: it blends its keys entrywise
// instead, (1 - u) * start + u * end for the segment fraction u. That is finite, continuous and
// meets both keys exactly, and an object scaled to zero grows or shrinks through the segment.

inline bool TouchesSingularKey(const Matrix3& start, const Matrix3& end) {
  return IsSingularKey(start) || IsSingularKey(end);
}

inline Matrix3 EntrywiseBlend(const Matrix3& start, const Matrix3& end, double u) {
  Matrix3 out;
  const double keep = 1.0 - u;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      out.m[r][c] = static_cast<float>(keep * start.m[r][c] + u * end.m[r][c]);
  // A part is the identity in the blend when it is in both keys, as in a product.
  out.flags = start.flags & end.flags & Matrix3::IDENT_BITS;
  return out;
}
