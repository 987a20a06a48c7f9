#pragma once

// What the reduction's tests call beyond its production interface (null_vector.h,
// triangular_reduction.h): the parts of the null-vector routine and of the deflation that
// they check on their own. Production code does not include this header; the files that
// define these functions do, so that declarations and definitions cannot drift apart.

#include "complex/complex_matrix4.h"

// a when a and b point into the same half-plane (re a re b + im a im b >= 0), else -a.
Complex AlignSign(const Complex& a, const Complex& b);

// The principal square root of a*a + b*b, without scaling.
Complex ComplexHypot(const Complex& a, const Complex& b);

// The singular value decomposition inside NullVector, unitary throughout: the
// bidiagonalisation, the accumulation of V, the step that makes the bidiagonal real, and the
// QR sweeps. On return d[0..m-1] holds the singular values and the columns of V's top-left
// m x m corner the right singular vectors; the rest of V is the identity. B is overwritten.
void ComplexSvd(ComplexMatrix4& B, int m, Complex d[4], ComplexMatrix4& V);

// One deflation step's similarity: W holds the m x m block in its top-left corner; S (all
// zeros on entry) receives in its top-left corner a matrix whose inverse has the block's
// null vector for `eigenvalue` as its first column.
void DeflationTransform(ComplexMatrix4& W, int m, const Complex& eigenvalue, ComplexMatrix4& S);

// Gauss-Jordan inversion with full pivoting, in place. Returns false when M is found
// singular, leaving it partly transformed.
bool InvertComplexMatrix4(ComplexMatrix4& M);
