#pragma once

#include "complex/complex.h"

// The engine's module-wide state, one copy per thread: power calls on one thread must not
// overlap, and each thread sets its own mode. Plain data without locks.

// 0: negative real eigenvalues become real rotation blocks; any other value: their complex
// powers are kept as they are. Written by SetPowerMode, read by the block power.
extern thread_local int PowerMode;

// Imaginary parts below this magnitude count as zero where the block power and the
// negative-real test decide. A power call lowers it to 1e-6 while the eigenvalues it works
// on are resolved well above rounding, and restores 1e-4 before it returns.
extern thread_local double ImagZero;
constexpr double kImagZeroUnresolved = 1e-4;
constexpr double kImagZeroResolved = 1e-6;

// What one block walk records about negative real eigenvalues, for the fix-up after it.
struct NegativePairRecord {
  double exponent = 0.0;      // the walk's u
  int negCount = 0;           // negative blocks of size 1 or of size 3 and more
  int negIndex[2] = {};       // first index of the first two such blocks
  int pairBlock = 0;          // second row of a negative size-2 block, 0 when none
  double jordanFactor = 0.0;  // u / lambda of that size-2 block
  // Magnitude of the chain link that the Jordan normalisation scaled to 1 at each index,
  // 1 where none was: the pairing rebuilds the rotation in the unscaled basis.
  double linkScale[4] = {1.0, 1.0, 1.0, 1.0};
  // The world's quarter turn of the rotated pair's plane (NegativePlane), when valid.
  bool planeValid = false;
  int planeI = 0, planeJ = 0;
  double planeGamma = 0.0, planeRho = 1.0, planeSigma = 1.0;
  // A pair of distinct negative eigenvalues that the decoupling left coupled (CoupledPair).
  bool coupled = false;
  Complex coupling;
  double coupleLambda[2] = {};
};
extern thread_local NegativePairRecord NegativePairState;

// linkScale back to all 1: no link scaled.
void ResetLinkScale();
