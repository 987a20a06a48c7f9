#pragma once

#include "complex/complex.h"
#include "engine/affine64.h"
#include "hostapi/matrix3.h"

// The four eigenvalues of m's embedded 4x4 matrix, unsorted: entry 0 is 1 (the homogeneous
// row), entries 1-3 the roots of the characteristic cubic of the 3x3 linear part, in closed
// form; where the three roots nearly coincide, solved again about their mean so that the
// rounding is relative to their spread. Returns `resolved`: whether the cubic's roots are separated
// well enough above the rounding of its coefficients that imaginary parts from 1e-6 up are genuine.
bool ComputeEigenvalues(const Matrix3& m, Complex eigenvalues[4]);
// The same for a linear part held in double.
bool ComputeEigenvalues(const Affine64& m, Complex eigenvalues[4]);

// Whether ComputeEigenvalues solves m's cubic again about the roots' mean: the three roots lie
// closer together than the closed form on m itself can resolve.
bool SolvesAboutTheMean(const Matrix3& m);
