#pragma once

#include "complex/complex_matrix4.h"

// A Jordan block runs on while the superdiagonal link exceeds this (the links are 1 or 0).
constexpr double kBlockLinkAbove = 0.5;

// Imaginary part below ImagZero in magnitude and a negative real part; a NaN part passes
// its test.
bool IsNegativeReal(const Complex& z);

// x^y. A real base that is not positive takes the polar form |x|^y (cos + i sin)(arg(x) y),
// so a negative base with imaginary part +0 gives the principal value, never a real -2 for
// (-8)^(1/3), and 0^y is (0^y, 0).
Complex ComplexPow(const Complex& x, const Complex& y);

// Replaces the Jordan block first..end-1 of T (eigenvalue T(first, first), links 1) by its
// u-th power. In power mode 0, negative real eigenvalues are recorded in NegativePairState
// for FixUpNegativePairs: a size-2 block is left diagonal for it, other sizes are counted.
void JordanBlockPower(ComplexMatrix4& T, int first, int end, double u);

// After a block walk: rebuilds the first two recorded negative eigenvalues, or the recorded
// negative size-2 block, as a real 2x2 block (a rotation by pi u in their plane, scaled by
// |lambda|^u, and for the size-2 block times the linearly interpolated shear). Where the
// record holds the plane's world metric, the rotation is the plane's rigid one; a coupled
// pair is raised with its coupling.
void FixUpNegativePairs(ComplexMatrix4& T);
