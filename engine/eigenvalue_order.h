#pragma once

#include "complex/complex.h"

// -1 when a comes before b, +1 when after, 0 when neither: negative reals last, then larger
// magnitude, larger real part and larger imaginary part first, each beyond a tolerance of
// 1e-4, then exact real and imaginary parts. Not transitive. Imaginary parts below imagZero
// count as zero in the negative-real test.
int CompareEigenvalues(const Complex& a, const Complex& b, double imagZero);

// Orders the four eigenvalues so that equal ones are adjacent and a conjugate pair has its
// positive imaginary part first. A fixed selection sort: with a comparison that is not
// transitive, the procedure itself defines the result.
void SortEigenvalues(Complex eigenvalues[4], double imagZero);
