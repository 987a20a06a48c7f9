#pragma once

#include "affine/affine64.h"
#include "hostapi/matrix3.h"

// Each float widened exactly.
Affine64 Widen(const Matrix3& m);
// Each element rounded to the nearest float; flags 0.
Matrix3 Narrow(const Affine64& a);
