// A batch of up to 19 matrices (raw bits, edge values, seeded plain turns and scales, and
// mixtures of them) decomposed by the batch path at the width the bytes ask for, at every
// lane width the CPU runs and by the dispatching entry, each against DecomposeAffine one by
// one: every field the same bits, a refused width writing nothing, no entry past the batch
// written.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/batch_decomposition.h"
#include "engine/testing.h"
#include "fuzz/decomposition_fields.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/matrix_batch.h"

namespace {

using decomposition_fields::Difference;

void Fail(const std::string& what) {
  FuzzFailure(__FILE__, __LINE__, what.c_str());
}

// Stale buffers for a batch of n: the expected decompositions in reverse order with their
// doubles poisoned, and one more after them.
std::vector<PowerDecomposition> StaleBuffers(const std::vector<PowerDecomposition>& expected) {
  std::vector<PowerDecomposition> stale;
  for (auto d = expected.rbegin(); d != expected.rend(); ++d)
    stale.push_back(decomposition_fields::WithDoublesPoisoned(*d));
  stale.push_back(decomposition_fields::WithDoublesPoisoned(PowerDecomposition()));
  return stale;
}

void CheckUntouched(const std::vector<PowerDecomposition>& before,
                    const std::vector<PowerDecomposition>& after, std::size_t first,
                    const std::string& label) {
  for (std::size_t p = first; p < before.size(); ++p) {
    const std::string d = Difference(before[p], "before", after[p], "after");
    if (!d.empty()) Fail(label + " wrote entry " + std::to_string(p) + ": " + d);
  }
}

void CheckSameBits(const std::vector<PowerDecomposition>& expected,
                   const std::vector<PowerDecomposition>& out, const std::string& label) {
  for (std::size_t p = 0; p < expected.size(); ++p) {
    const std::string d = Difference(expected[p], "one by one", out[p], "batch");
    if (!d.empty())
      Fail(label + ", matrix " + std::to_string(p) + " of " + std::to_string(expected.size()) +
           ": " + d);
  }
}

template <class Source>
void CheckBatch(const std::vector<Source>& sources, PowerMode mode, int askedWidth,
                const char* entries) {
  const std::size_t n = sources.size();
  std::vector<PowerDecomposition> expected(n);
  for (std::size_t p = 0; p < n; ++p) DecomposeAffine(sources[p], mode, expected[p]);
  const std::vector<PowerDecomposition> stale = StaleBuffers(expected);
  const std::string what = std::string(entries) + ", mode " +
                           std::to_string(static_cast<int>(mode)) + ", batch at width ";

  for (int width : {askedWidth, 1, 4, 8, 16}) {
    std::vector<PowerDecomposition> out = stale;
    const std::string label = what + std::to_string(width);
    if (!DecomposeAffineBatchAtWidth(width, std::span<const Source>(sources), mode,
                                     std::span(out.data(), n))) {
      FUZZ_CHECK(width != 1, "width 1 was refused");
      CheckUntouched(stale, out, 0, label + ", refused,");
      continue;
    }
    CheckSameBits(expected, out, label);
    CheckUntouched(stale, out, n, label);
  }

  // Every lane kernel this CPU runs, including those the dispatch does not choose here.
  for (const char* kernel : BatchKernelNames()) {
    std::vector<PowerDecomposition> out = stale;
    const std::string label = std::string(entries) + ", mode " +
                              std::to_string(static_cast<int>(mode)) + ", kernel " + kernel;
    FUZZ_CHECK(DecomposeAffineBatchWithKernel(kernel, std::span<const Source>(sources), mode,
                                              std::span(out.data(), n)),
               "a kernel this CPU runs was refused");
    CheckSameBits(expected, out, label);
    CheckUntouched(stale, out, n, label);
  }

  std::vector<PowerDecomposition> out = stale;
  DecomposeAffineBatch(std::span<const Source>(sources), mode, std::span(out.data(), n));
  const std::string label = what + std::to_string(BatchLaneWidth()) + " (dispatched)";
  CheckSameBits(expected, out, label);
  CheckUntouched(stale, out, n, label);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteSource in(data, size);
  const MatrixBatch batch = DecodeMatrixBatch(in);
  if (batch.doubles)
    CheckBatch(batch.elements, batch.mode, batch.width, "Affine64");
  else
    CheckBatch(batch.floats, batch.mode, batch.width, "Matrix3");
  return 0;
}
