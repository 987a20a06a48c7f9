#pragma once

#include <initializer_list>

#include "hostapi/matrix3.h"

// An independent principal matrix power for checking the engine: the homogeneous 4x4 form of a
// Matrix3 in the row-vector convention (rows 0-2 the linear part, row 3 the translation with a
// final 1), raised by inverse scaling and squaring in long double. Valid for matrices without
// eigenvalues on the closed negative real axis.
struct Homogeneous {
  long double a[4][4] = {};
};

Homogeneous ToHomogeneous(const Matrix3& m);
Homogeneous operator*(const Homogeneous& x, const Homogeneous& y);
Homogeneous ReferencePow(const Homogeneous& h, double u);

// A Matrix3 from its 12 elements in row order, flags 0.
Matrix3 MatrixFromElements(std::initializer_list<float> elements);

// The largest difference between m's 12 elements and the first three columns of h, each
// divided by max(1, |h element|).
double MaxRelativeError(const Matrix3& m, const Homogeneous& h);
double MaxRelativeError(const Matrix3& m, const Matrix3& expected);
