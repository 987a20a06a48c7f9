#pragma once

// Hooks into the engine's steps for its tests, benchmarks and fuzzers; production code uses
// AffinePower or the free functions of power_facade.h.

#include "engine/affine64.h"
#include "engine/power_decomposition.h"
#include "engine/power_mode.h"
#include "hostapi/matrix3.h"

// m := m^u by eigen-decomposition of the embedded matrix, without the translation scaling
// around it.
void AffinePowCore(Matrix3& m, double u, PowerMode mode);
