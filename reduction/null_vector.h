#pragma once

#include "engine/complex_matrix4.h"

// For the m x m block (m = 2..4) in B's top-left corner, the right singular vector of the
// smallest singular value, scaled so that its largest component is 1; `pivot` is that
// component's index. B is overwritten; v[m..3] are not written.
void NullVector(ComplexMatrix4& B, int m, int& pivot, Complex v[4]);

// a when a and b point into the same half-plane (re a re b + im a im b >= 0), else -a.
Complex AlignSign(const Complex& a, const Complex& b);

// The principal square root of a*a + b*b, without scaling.
Complex ComplexHypot(const Complex& a, const Complex& b);
