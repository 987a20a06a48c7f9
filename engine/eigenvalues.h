#pragma once

#include "complex/complex.h"
#include "hostapi/matrix3.h"

// The four eigenvalues of m's embedded 4x4 matrix, unsorted: entry 0 is 1 (the homogeneous
// row), entries 1-3 the roots of the characteristic cubic of the 3x3 linear part, in closed
// form. Returns `resolved`: whether the cubic's roots are separated well enough above the
// rounding of its coefficients that imaginary parts from 1e-6 up are genuine.
bool ComputeEigenvalues(const Matrix3& m, Complex eigenvalues[4]);
