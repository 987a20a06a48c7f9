#pragma once

#include "hostapi/matrix3.h"

// An affine transform in double, laid out as Matrix3 (rows 0-2 the linear part, row 3 the
// translation, row-vector convention). For chains of products whose intermediates a float
// cannot hold: the product and inverse are the host's formulas without the rounding on store.
struct Affine64 {
  double m[4][3] = {};
};

// Each float widened exactly.
Affine64 Widen(const Matrix3& m);
// Each element rounded to the nearest float; flags 0.
Matrix3 Narrow(const Affine64& a);

Affine64 operator*(const Affine64& a, const Affine64& b);
Affine64 Inverse(const Affine64& a);

// The largest absolute element of the 12, NaN when any is NaN.
double LargestElement(const Affine64& a);
