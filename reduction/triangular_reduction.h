#pragma once

#include "complex/complex_matrix4.h"

// Reduces T to upper triangular form with exactly `eigenvalues` on its diagonal and exact
// zeros below it, such that the matrix passed in (after cleaning entries below 1e-6) equals
// P x T x Pinv and P x Pinv = I, both up to rounding. Pinv and P are outputs only.
void ReduceToTriangular(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P,
                        const Complex eigenvalues[4]);

// One deflation step's similarity: W holds the m x m block in its top-left corner; S (all
// zeros on entry) receives in its top-left corner a matrix whose inverse has the block's
// null vector for `eigenvalue` as its first column.
void DeflationTransform(ComplexMatrix4& W, int m, const Complex& eigenvalue, ComplexMatrix4& S);

// Gauss-Jordan inversion with full pivoting, in place. Returns false when M is found
// singular, leaving it partly transformed.
bool InvertComplexMatrix4(ComplexMatrix4& M);
