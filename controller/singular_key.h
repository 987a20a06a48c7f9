#pragma once

#include "hostapi/matrix3.h"

// The determinant of m's linear part, in double from the float elements.
double LinearDeterminant(const Matrix3& m);

// A key no power path can leave or reach: its linear part's determinant is 0 (a zero scale on
// some axis, say), or its Inverse is not finite. A NaN key counts as singular too.
bool IsSingularKey(const Matrix3& m);
