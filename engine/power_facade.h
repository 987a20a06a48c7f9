#pragma once

#include "engine/affine64.h"
#include "hostapi/matrix3.h"

// The engine's entry points as free functions, for callers written against them: each call
// decomposes and raises once, in the mode last set on the calling thread (initially 1).
// Callers that know their mode make an AffinePower instead.

// Stores the mode for this thread's calls that follow (0: negative eigenvalues become real
// rotations; any other value: plain complex powers) and returns it.
int SetPowerMode(int mode);

// source^u. The result carries the source's flags word with the three identity bits cleared.
Matrix3 AffinePow(const Matrix3& source, double u);

// m := m^u, m's flags word kept.
void AffinePowInPlace(Matrix3& m, double u);

// source^u with every step in double.
Affine64 AffinePow(const Affine64& source, double u);
