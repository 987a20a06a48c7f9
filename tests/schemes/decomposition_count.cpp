/*
 * Tallies calls to both DecomposeAffine overloads by mode: the linker's wrap option sends each
 * call to a wrapper here, which counts it and forwards it unchanged to the engine's function.
 */
#include "decomposition_count.h"

#include "engine/power_decomposition.h"

// The labels hold the mangled signatures, so a changed parameter type in the engine needs new
// labels here and in the link options.
void RealDecomposeAffine(const Matrix3& s, PowerMode mode, PowerDecomposition& d) asm(
    "__real__Z15DecomposeAffineRK7Matrix39PowerModeR18PowerDecomposition");
void RealDecomposeAffine64(const Affine64& s, PowerMode mode, PowerDecomposition& d) asm(
    "__real__Z15DecomposeAffineRK8Affine649PowerModeR18PowerDecomposition");
void WrapDecomposeAffine(const Matrix3& s, PowerMode mode, PowerDecomposition& d) asm(
    "__wrap__Z15DecomposeAffineRK7Matrix39PowerModeR18PowerDecomposition");
void WrapDecomposeAffine64(const Affine64& s, PowerMode mode, PowerDecomposition& d) asm(
    "__wrap__Z15DecomposeAffineRK8Affine649PowerModeR18PowerDecomposition");

namespace {
// Indexed by the mode's integer value, which must be 0 or 1.
long long counts[2] = {0, 0};
}  // namespace

void WrapDecomposeAffine(const Matrix3& s, PowerMode mode, PowerDecomposition& d) {
  ++counts[int(mode)];
  RealDecomposeAffine(s, mode, d);
}

void WrapDecomposeAffine64(const Affine64& s, PowerMode mode, PowerDecomposition& d) {
  ++counts[int(mode)];
  RealDecomposeAffine64(s, mode, d);
}

// A running total that is never reset; take the difference of two readings to measure one step.
long long OneByOneDecompositions(PowerMode mode) {
  return counts[int(mode)];
}
