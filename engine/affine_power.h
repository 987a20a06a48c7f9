#pragma once

#include "engine/affine64.h"
#include "hostapi/matrix3.h"

// Stores the power mode for the calls that follow (0: negative eigenvalues become real
// rotations; 1: plain complex powers) and returns it.
int SetPowerMode(int mode);

// source^u. The result carries the source's flags word with the three identity bits cleared.
Matrix3 AffinePow(const Matrix3& source, double u);

// m := m^u. The translation is scaled down to the order of the linear part around the
// eigen-decomposition and back up after it.
void AffinePowInPlace(Matrix3& m, double u);

// m := m^u by eigen-decomposition of the embedded matrix, block by block in Jordan form.
void AffinePowCore(Matrix3& m, double u);

// source^u with every step in double and no rounding to float in or out: for chains of
// powers and products whose intermediates a float cannot hold. For a widened float input the
// result agrees with the float entry's to that entry's rounding.
Affine64 AffinePow(const Affine64& source, double u);
