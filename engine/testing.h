#pragma once

// Hooks into the engine's steps for its tests, benchmarks and fuzzers; production code uses
// AffinePower or the free functions of power_facade.h.

#include <span>
#include <vector>

#include "engine/affine64.h"
#include "engine/power_decomposition.h"
#include "engine/power_mode.h"
#include "hostapi/matrix3.h"

// m := m^u by eigen-decomposition of the embedded matrix, without the translation scaling
// around it.
void AffinePowCore(Matrix3& m, double u, PowerMode mode);

// DecomposeAffineBatch with groups of at most `width` lanes (1, 4, 8 or 16) instead of the
// CPU's widest; false, with nothing written, where this CPU cannot run that width.
bool DecomposeAffineBatchAtWidth(int width, std::span<const Matrix3> sources, PowerMode mode,
                                 std::span<PowerDecomposition> out);
bool DecomposeAffineBatchAtWidth(int width, std::span<const Affine64> sources, PowerMode mode,
                                 std::span<PowerDecomposition> out);

// The lane kernels this CPU runs, by name: "avx2x4" and "avx2x8" with AVX2, "avx512x8" and
// "avx512x16" with AVX-512 as well. DecomposeAffineBatchWithKernel decomposes full groups
// through the one named and what is left one by one; false, with nothing written, for a kernel
// this CPU does not run.
std::vector<const char*> BatchKernelNames();
bool DecomposeAffineBatchWithKernel(const char* kernel, std::span<const Matrix3> sources,
                                    PowerMode mode, std::span<PowerDecomposition> out);
bool DecomposeAffineBatchWithKernel(const char* kernel, std::span<const Affine64> sources,
                                    PowerMode mode, std::span<PowerDecomposition> out);
