#pragma once

#include "complex/complex_matrix4.h"

// Reduces T to upper triangular form with exactly `eigenvalues` on its diagonal and exact
// zeros below it, such that the matrix passed in (after cleaning entries below 1e-6) equals
// P x T x Pinv and P x Pinv = I, both up to rounding. Pinv and P are outputs only.
void ReduceToTriangular(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P,
                        const Complex eigenvalues[4]);
