/*
 * Picks among builds of one matrix reduction by what the CPU supports. The instruction set is
 * detected once, and the width queries, the kernel list and the dispatch all go by that one
 * answer. The dispatch does not check its width, so callers must pass one that
 * TriangularLaneWidthSupported accepts. Without XF_LANE_KERNELS the only supported width is 1,
 * served by the one-matrix routine.
 */
#include "reduction/triangular_lanes.h"

#include "reduction/triangular_reduction.h"

#ifdef XF_LANE_KERNELS
// Defined in files of their own, compiled for their instruction sets; called only where the
// CPU runs them.
void ReduceToTriangularAvx2X4(const TriangularLane* lanes);
void ReduceToTriangularAvx2X8(const TriangularLane* lanes);
void ReduceToTriangularAvx512X8(const TriangularLane* lanes);
void ReduceToTriangularAvx512X16(const TriangularLane* lanes);
#endif

namespace {

enum class Isa { kBaseline, kAvx2, kAvx512 };

Isa DetectIsa() {
#ifdef XF_LANE_KERNELS
  __builtin_cpu_init();
  // The wider set is tested first, since such CPUs pass the AVX2 test as well. A CPU with avx512f
  // but not avx512dq falls through to it.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")) return Isa::kAvx512;
  if (__builtin_cpu_supports("avx2")) return Isa::kAvx2;
#endif
  return Isa::kBaseline;
}

Isa CpuIsa() {
  // A function-local static is initialised on first use, once even with several threads, and so
  // also works from another file's static initialiser.
  static const Isa isa = DetectIsa();
  return isa;
}

}  // namespace

int TriangularLaneWidth() {
  switch (CpuIsa()) {
    case Isa::kAvx512:
      return 16;
    case Isa::kAvx2:
      return 4;  // two AVX2 registers of lanes measured no faster than one
    case Isa::kBaseline:
      break;
  }
  return 1;
}

bool TriangularLaneWidthSupported(int width) {
  switch (width) {
    case 1:
      return true;
    case 4:
    case 8:
      return CpuIsa() != Isa::kBaseline;
    case 16:
      return CpuIsa() == Isa::kAvx512;
    default:
      return false;
  }
}

std::span<const TriangularLaneKernel> TriangularLaneKernels() {
#ifdef XF_LANE_KERNELS
  static const TriangularLaneKernel kernels[] = {
      {"avx2x4", 4, ReduceToTriangularAvx2X4},
      {"avx2x8", 8, ReduceToTriangularAvx2X8},
      {"avx512x8", 8, ReduceToTriangularAvx512X8},
      {"avx512x16", 16, ReduceToTriangularAvx512X16},
  };
  switch (CpuIsa()) {
    case Isa::kAvx512:
      return kernels;
    case Isa::kAvx2:
      // The AVX2 kernels must stay the first two entries of the table.
      return std::span(kernels, 2);
    case Isa::kBaseline:
      break;
  }
#endif
  return {};
}

void ReduceToTriangularLanes(int width, const TriangularLane* lanes) {
#ifdef XF_LANE_KERNELS
  const bool avx512 = CpuIsa() == Isa::kAvx512;
  if (width == 16) return ReduceToTriangularAvx512X16(lanes);
  // Width 8 is the one width with two kernels.
  if (width == 8)
    return avx512 ? ReduceToTriangularAvx512X8(lanes) : ReduceToTriangularAvx2X8(lanes);
  if (width == 4) return ReduceToTriangularAvx2X4(lanes);
#endif
  for (int k = 0; k < width; ++k)
    ReduceToTriangular(*lanes[k].T, *lanes[k].Pinv, *lanes[k].P, lanes[k].eigenvalues);
}
