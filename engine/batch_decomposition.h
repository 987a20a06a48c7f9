#pragma once

#include <span>

#include "engine/affine64.h"
#include "engine/power_decomposition.h"
#include "engine/power_mode.h"
#include "hostapi/matrix3.h"

// Many decompositions at once, out[i] bit for bit DecomposeAffine (sources[i], mode): the
// triangular reductions run side by side in the CPU's vector lanes (8 with AVX-512, 4 with
// AVX2), the rest matrix by matrix. For callers with many independent matrices: a power
// object's decomposition, a table of powers, the nodes of a scene at one time. out must hold
// as many decompositions as there are sources. Keeps no state; any thread may call it.
void DecomposeAffineBatch(std::span<const Matrix3> sources, PowerMode mode,
                          std::span<PowerDecomposition> out);
void DecomposeAffineBatch(std::span<const Affine64> sources, PowerMode mode,
                          std::span<PowerDecomposition> out);

// How many matrices DecomposeAffineBatch reduces side by side on this CPU.
int BatchLaneWidth();
