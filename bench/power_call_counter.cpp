/*
 * Keeps per-thread totals of matrix decompositions and raises by standing between callers and the
 * engine's functions at link time. Each Wrap function adds to the calling thread's totals and then
 * passes its arguments unchanged to the matching Real function, so results stay the same. Nothing
 * resets the totals: a caller takes a PowerCalls snapshot before and after the work and subtracts.
 * PowerCallCountsHold does just that around calls whose counts are known, to check that the
 * wrapping still takes effect.
 */
#include "power_call_counter.h"

#include <span>

#include "engine/batch_decomposition.h"
#include "engine/power_decomposition.h"
#include "engine/power_facade.h"

// The linker sends every call of a wrapped function made from another object file to
// __wrap_<name>, and __real_<name> to the function itself. Calls inside the engine's own
// files stay unwrapped, so DecomposeAffine's call of DecomposeCore counts once, as
// DecomposeAffine, while AffinePowCore's (another file) counts as DecomposeCore.
void RealDecomposeAffine(const Matrix3& s, PowerMode mode, PowerDecomposition& d) asm(
    "__real__Z15DecomposeAffineRK7Matrix39PowerModeR18PowerDecomposition");
// The strings are mangled names written by hand, with a length before each identifier:
// Affine649PowerMode reads as Affine64, then the 9 letters of PowerMode. Renaming the function or
// changing a parameter type changes the symbol, and the __real_ and __wrap_ strings must both
// follow.
void RealDecomposeAffine64(const Affine64& s, PowerMode mode, PowerDecomposition& d) asm(
    "__real__Z15DecomposeAffineRK8Affine649PowerModeR18PowerDecomposition");
void RealDecomposeCore(const Affine64& m, PowerMode mode, PowerDecomposition& d) asm(
    "__real__Z13DecomposeCoreRK8Affine649PowerModeR18PowerDecomposition");
// The mangled name of a plain function leaves out its return type, so the linker cannot notice if
// this one stops matching the engine's; keep them equal by hand.
Matrix3 RealRaiseAffine(const PowerDecomposition& d,
                        double u) asm("__real__Z11RaiseAffineRK18PowerDecompositiond");
Affine64 RealRaiseAffine64(const PowerDecomposition& d,
                           double u) asm("__real__Z13RaiseAffine64RK18PowerDecompositiond");
Affine64 RealRaiseCore(const PowerDecomposition& d,
                       double u) asm("__real__Z9RaiseCoreRK18PowerDecompositiond");
// 18446744073709551615 is 2^64 - 1, the dynamic extent of a span whose size_t is a 64-bit unsigned
// long, and S_ refers back to std::span. The string therefore fits only targets with that size_t.
void RealDecomposeAffineBatch(std::span<const Matrix3> s, PowerMode mode, std::span<PowerDecomposition> d) asm(
    "__real__Z20DecomposeAffineBatchSt4spanIK7Matrix3Lm18446744073709551615EE9PowerModeS_"
    "I18PowerDecompositionLm18446744073709551615EE");
void RealDecomposeAffineBatch64(std::span<const Affine64> s, PowerMode mode, std::span<PowerDecomposition> d) asm(
    "__real__Z20DecomposeAffineBatchSt4spanIK8Affine64Lm18446744073709551615EE9PowerModeS_"
    "I18PowerDecompositionLm18446744073709551615EE");

// GCC takes an asm label on a declaration but not on a definition, so these come first and the
// definitions below inherit the symbol names.
void WrapDecomposeAffine(const Matrix3& s, PowerMode mode, PowerDecomposition& d) asm(
    "__wrap__Z15DecomposeAffineRK7Matrix39PowerModeR18PowerDecomposition");
void WrapDecomposeAffine64(const Affine64& s, PowerMode mode, PowerDecomposition& d) asm(
    "__wrap__Z15DecomposeAffineRK8Affine649PowerModeR18PowerDecomposition");
void WrapDecomposeCore(const Affine64& m, PowerMode mode, PowerDecomposition& d) asm(
    "__wrap__Z13DecomposeCoreRK8Affine649PowerModeR18PowerDecomposition");
Matrix3 WrapRaiseAffine(const PowerDecomposition& d,
                        double u) asm("__wrap__Z11RaiseAffineRK18PowerDecompositiond");
Affine64 WrapRaiseAffine64(const PowerDecomposition& d,
                           double u) asm("__wrap__Z13RaiseAffine64RK18PowerDecompositiond");
Affine64 WrapRaiseCore(const PowerDecomposition& d,
                       double u) asm("__wrap__Z9RaiseCoreRK18PowerDecompositiond");
void WrapDecomposeAffineBatch(std::span<const Matrix3> s, PowerMode mode, std::span<PowerDecomposition> d) asm(
    "__wrap__Z20DecomposeAffineBatchSt4spanIK7Matrix3Lm18446744073709551615EE9PowerModeS_"
    "I18PowerDecompositionLm18446744073709551615EE");
void WrapDecomposeAffineBatch64(std::span<const Affine64> s, PowerMode mode, std::span<PowerDecomposition> d) asm(
    "__wrap__Z20DecomposeAffineBatchSt4spanIK8Affine64Lm18446744073709551615EE9PowerModeS_"
    "I18PowerDecompositionLm18446744073709551615EE");

namespace {
// Each thread's own: the threaded benchmarks would otherwise race on them and share their
// cache line at every call.
thread_local PowerCallCount counts;
}  // namespace

void WrapDecomposeAffine(const Matrix3& s, PowerMode mode, PowerDecomposition& d) {
  ++counts.decompositions;
  RealDecomposeAffine(s, mode, d);
}

void WrapDecomposeAffine64(const Affine64& s, PowerMode mode, PowerDecomposition& d) {
  ++counts.decompositions;
  RealDecomposeAffine64(s, mode, d);
}

void WrapDecomposeCore(const Affine64& m, PowerMode mode, PowerDecomposition& d) {
  ++counts.decompositions;
  RealDecomposeCore(m, mode, d);
}

Matrix3 WrapRaiseAffine(const PowerDecomposition& d, double u) {
  ++counts.raises;
  return RealRaiseAffine(d, u);
}

Affine64 WrapRaiseAffine64(const PowerDecomposition& d, double u) {
  ++counts.raises;
  return RealRaiseAffine64(d, u);
}

Affine64 WrapRaiseCore(const PowerDecomposition& d, double u) {
  ++counts.raises;
  return RealRaiseCore(d, u);
}

// A batch counts as one decomposition a matrix. The testing entry DecomposeAffineBatchAtWidth
// is not wrapped: the benchmarks do not use it.
void WrapDecomposeAffineBatch(std::span<const Matrix3> s, PowerMode mode,
                              std::span<PowerDecomposition> d) {
  // Adds the batch size up front, so an empty batch adds nothing.
  counts.decompositions += static_cast<long long>(s.size());
  RealDecomposeAffineBatch(s, mode, d);
}

void WrapDecomposeAffineBatch64(std::span<const Affine64> s, PowerMode mode,
                                std::span<PowerDecomposition> d) {
  counts.decompositions += static_cast<long long>(s.size());
  RealDecomposeAffineBatch64(s, mode, d);
}

// Returns a copy, so a snapshot stays fixed while later calls go on counting.
PowerCallCount PowerCalls() {
  return counts;
}

// Its own calls stay in the calling thread's totals, so it must not run between two snapshots that
// measure something else.
bool PowerCallCountsHold() {
  const PowerCallCount before = PowerCalls();
  const Matrix3 m = RotAngleAxisMatrix(Point3(1.0f, 0.0f, 0.0f), 0.5f);
  // The volatile store makes the result observable, so the compiler cannot drop the call as
  // unused.
  volatile float sink = AffinePow(m, 0.25).m[3][0];
  (void)sink;
  const PowerCallCount after = PowerCalls();
  const Matrix3 two[2] = {m, m};
  PowerDecomposition d[2];
  DecomposeAffineBatch(two, PowerMode::kPlain, d);
  const PowerCallCount batched = PowerCalls();
  // Tests for equality, so double counting fails as well as a lost wrapper: if one AffinePow
  // passed through two wrapped decompositions, the first difference would be 2 and the result
  // false.
  return after.decompositions - before.decompositions == 1 && after.raises - before.raises == 1 &&
         batched.decompositions - after.decompositions == 2;
}
