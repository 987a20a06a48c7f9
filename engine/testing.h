#pragma once

// Hooks into the engine's steps for its tests, benchmarks and fuzzers; production code uses
// AffinePower or the free functions of power_facade.h.

#include <span>

#include "engine/affine64.h"
#include "engine/power_decomposition.h"
#include "engine/power_mode.h"
#include "hostapi/matrix3.h"

// m := m^u by eigen-decomposition of the embedded matrix, without the translation scaling
// around it.
void AffinePowCore(Matrix3& m, double u, PowerMode mode);

// DecomposeAffineBatch with groups of at most `width` lanes (1, 4 or 8) instead of the CPU's
// widest; false, with nothing written, where this CPU cannot run that width.
bool DecomposeAffineBatchAtWidth(int width, std::span<const Matrix3> sources, PowerMode mode,
                                 std::span<PowerDecomposition> out);
bool DecomposeAffineBatchAtWidth(int width, std::span<const Affine64> sources, PowerMode mode,
                                 std::span<PowerDecomposition> out);
