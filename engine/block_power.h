#pragma once

#include "complex/complex_matrix4.h"
#include "engine/negative_pairs.h"

// A Jordan block runs on while the superdiagonal link exceeds this (the links are 1 or 0).
constexpr double kBlockLinkAbove = 0.5;

// Imaginary parts below this magnitude count as zero where the block power and the
// negative-real test decide; a power lowers it to kImagZeroResolved where its eigenvalues are
// resolved well above rounding.
constexpr double kImagZeroUnresolved = 1e-4;
constexpr double kImagZeroResolved = 1e-6;

// Imaginary part below imagZero in magnitude and a negative real part; a NaN part passes
// its test.
bool IsNegativeReal(const Complex& z, double imagZero);

// x^y. A real base that is not positive takes the polar form |x|^y (cos + i sin)(arg(x) y),
// so a negative base with imaginary part +0 gives the principal value, never a real -2 for
// (-8)^(1/3), and 0^y is (0^y, 0).
Complex ComplexPow(const Complex& x, const Complex& y);

// One walk over the blocks of a Jordan form: what it is given, and what it records about
// negative real eigenvalues for the fix-up after it.
struct BlockWalk {
  double u = 0.0;
  bool rotateNegatives = false;  // power mode 0
  double imagZero = kImagZeroUnresolved;
  LinkScales linkScale;
  NegativePlane plane;  // the world's quarter turn of the rotated pair's plane, when valid
  CoupledPair pair;     // a pair of distinct negative eigenvalues the decoupling left coupled

  int negCount = 0;           // negative blocks of size 1 or of size 3 and more
  int negIndex[2] = {};       // first index of the first two such blocks
  int pairBlock = 0;          // second row of a negative size-2 block, 0 when none
  double jordanFactor = 0.0;  // u / lambda of that size-2 block
};

// Replaces the Jordan block first..end-1 of T (eigenvalue T(first, first), links 1) by its
// walk.u-th power. Where the walk rotates negatives, negative real eigenvalues are recorded
// for FixUpNegativePairs: a size-2 block is left diagonal for it, other sizes are counted.
void JordanBlockPower(ComplexMatrix4& T, int first, int end, BlockWalk& walk);

// After a block walk: rebuilds the first two recorded negative eigenvalues, or the recorded
// negative size-2 block, as a real 2x2 block (a rotation by pi u in their plane, scaled by
// |lambda|^u, and for the size-2 block times the linearly interpolated shear). Where the
// walk holds the plane's world metric, the rotation is the plane's rigid one; a coupled pair
// is raised with its coupling.
void FixUpNegativePairs(ComplexMatrix4& T, const BlockWalk& walk);
