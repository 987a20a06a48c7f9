/*
 * Decomposes a list of matrices by cutting it into groups and reducing the matrices of a group
 * together. Each group passes through three stages: BeginCore on every matrix, one shared
 * triangular reduction, then FinishCore on every matrix. The public functions differ in how they
 * pick the lanes: by the CPU's own width, by a width the caller gives, or by a kernel's name.
 * Results go straight into the caller's out, at the index of their source.
 */
#include "engine/batch_decomposition.h"

#include <cassert>
#include <string_view>

#include "engine/testing.h"
#include "reduction/triangular_lanes.h"

namespace {

// Upper limit on a group's width, because DecomposeGroup sizes its stack arrays by it; a wider
// kernel needs it raised.
constexpr int kMaxWidth = 16;

// One group of `width` matrices: each begun alone, reduced side by side (by `kernel`, or by
// the CPU's best kernel for the width where it is null), finished alone.
template <class Source>
void DecomposeGroup(const Source* sources, PowerMode mode, PowerDecomposition* out, int width,
                    const TriangularLaneKernel* kernel) {
  Complex eigenvalues[kMaxWidth][4];
  TriangularLane lanes[kMaxWidth] = {};
  for (int k = 0; k < width; ++k) {
    PowerDecomposition& d = out[k];
    BeginCore(ScaledSource(sources[k], d), mode, d, eigenvalues[k]);
    // The lane holds addresses, so the reduction works on out[k] itself and on the local
    // eigenvalues, which must stay in place until it returns.
    lanes[k] = {&d.T, &d.Pinv, &d.P, eigenvalues[k]};
  }
  if (kernel != nullptr)
    kernel->reduce(lanes);
  else
    ReduceToTriangularLanes(width, lanes);
  for (int k = 0; k < width; ++k) FinishCore(out[k]);
}

// Full groups of the widest width, then of narrower ones for what is left over.
template <class Source>
void DecomposeAll(std::span<const Source> sources, PowerMode mode,
                  std::span<PowerDecomposition> out, int widest) {
  assert(out.size() >= sources.size());
  std::size_t first = 0;
  // With 13 sources, widest 8 and widths 8, 4 and 1 supported, this runs one group of each; an
  // unsupported width is passed over.
  for (int width = widest; width >= 1; width /= 2) {
    if (!TriangularLaneWidthSupported(width)) continue;
    // The unsigned difference cannot wrap, as first advances only when a full group still fits.
    for (; sources.size() - first >= std::size_t(width); first += width)
      DecomposeGroup(sources.data() + first, mode, out.data() + first, width, nullptr);
  }
}

const TriangularLaneKernel* FindKernel(const char* name) {
  // Compares the text of the names, not their addresses.
  for (const TriangularLaneKernel& k : TriangularLaneKernels())
    if (std::string_view(k.name) == name) return &k;
  return nullptr;
}

template <class Source>
bool DecomposeWithKernel(const char* name, std::span<const Source> sources, PowerMode mode,
                         std::span<PowerDecomposition> out) {
  const TriangularLaneKernel* kernel = FindKernel(name);
  if (kernel == nullptr) return false;
  std::size_t first = 0;
  for (; sources.size() - first >= std::size_t(kernel->width); first += kernel->width)
    DecomposeGroup(sources.data() + first, mode, out.data() + first, kernel->width, kernel);
  // Leftovers go one by one, so no other lane kernel is picked for them here: 10 sources at width
  // 4 make two groups and two single calls.
  for (; first < sources.size(); ++first) DecomposeAffine(sources[first], mode, out[first]);
  return true;
}

}  // namespace

void DecomposeAffineBatch(std::span<const Matrix3> sources, PowerMode mode,
                          std::span<PowerDecomposition> out) {
  DecomposeAll(sources, mode, out, TriangularLaneWidth());
}

void DecomposeAffineBatch(std::span<const Affine64> sources, PowerMode mode,
                          std::span<PowerDecomposition> out) {
  DecomposeAll(sources, mode, out, TriangularLaneWidth());
}

int BatchLaneWidth() {
  return TriangularLaneWidth();
}

bool DecomposeAffineBatchAtWidth(int width, std::span<const Matrix3> sources, PowerMode mode,
                                 std::span<PowerDecomposition> out) {
  // Refused before out is touched, whereas DecomposeAll would quietly move on to a narrower width.
  if (!TriangularLaneWidthSupported(width)) return false;
  DecomposeAll(sources, mode, out, width);
  return true;
}

bool DecomposeAffineBatchAtWidth(int width, std::span<const Affine64> sources, PowerMode mode,
                                 std::span<PowerDecomposition> out) {
  if (!TriangularLaneWidthSupported(width)) return false;
  DecomposeAll(sources, mode, out, width);
  return true;
}

bool DecomposeAffineBatchWithKernel(const char* kernel, std::span<const Matrix3> sources,
                                    PowerMode mode, std::span<PowerDecomposition> out) {
  return DecomposeWithKernel(kernel, sources, mode, out);
}

bool DecomposeAffineBatchWithKernel(const char* kernel, std::span<const Affine64> sources,
                                    PowerMode mode, std::span<PowerDecomposition> out) {
  return DecomposeWithKernel(kernel, sources, mode, out);
}

std::vector<const char*> BatchKernelNames() {
  std::vector<const char*> names;
  for (const TriangularLaneKernel& k : TriangularLaneKernels()) names.push_back(k.name);
  return names;
}
