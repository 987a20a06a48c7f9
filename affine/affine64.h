#pragma once

// An affine transform in double, laid out as the host's Matrix3 (rows 0-2 the linear part,
// row 3 the translation, row-vector convention: a point p maps to p x M, so A x B applies A
// first). For products and inverses that round once, on store, and for chains whose
// intermediates a float cannot hold. The host's Matrix3 product and inverse and the engine's
// double entry both work in it.
struct Affine64 {
  double m[4][3] = {};
};

Affine64 operator*(const Affine64& a, const Affine64& b);
// The adjugate over the determinant; a singular linear part gives infinities and NaN, as a
// division by zero does.
Affine64 Inverse(const Affine64& a);

// The largest absolute element of the 12, NaN when any is NaN.
double LargestElement(const Affine64& a);
