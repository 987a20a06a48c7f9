#pragma once

#include "complex/complex_matrix4.h"

// For the m x m block (m = 2..4) in B's top-left corner, the right singular vector of the
// smallest singular value, scaled so that its largest component is 1; `pivot` is that
// component's index. B is overwritten; v[m..3] are not written.
void NullVector(ComplexMatrix4& B, int m, int& pivot, Complex v[4]);

// a when a and b point into the same half-plane (re a re b + im a im b >= 0), else -a.
Complex AlignSign(const Complex& a, const Complex& b);

// The principal square root of a*a + b*b, without scaling.
Complex ComplexHypot(const Complex& a, const Complex& b);

// Phases 1 to 3 of NullVector, unitary throughout: the bidiagonalisation,
// the accumulation of V, the step that makes the bidiagonal real, and the QR iteration. On
// return d[0..m-1] holds the singular values and the columns of V's top-left m x m corner
// the right singular vectors; the rest of V is the identity. B is overwritten. NullVector is
// its caller; it is declared here so that tests can check V and d directly.
void ComplexSvd(ComplexMatrix4& B, int m, Complex d[4], ComplexMatrix4& V);
