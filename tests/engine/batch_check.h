#pragma once

// Runs batches through DecomposeAffineBatchAtWidth and compares every decomposition with the
// one-matrix DecomposeAffine of the same source, field by field and bit for bit, reporting
// each mismatch by the input's name, its place in the batch and the first field that differs.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/power_decomposition.h"
#include "engine/testing.h"
#include "fuzz/decomposition_fields.h"

namespace batch_check {

constexpr const char* kAvx512 = "AVX-512F and AVX-512DQ";

// One way through the batch: the one-matrix path (width 1) or one of the lane kernels by name.
struct LanePath {
  const char* name;
  int width;
  const char* isa;  // the instructions it needs
};

inline const std::vector<LanePath>& LanePaths() {
  static const std::vector<LanePath> paths = {{"scalar", 1, "no vector instructions"},
                                              {"avx2x4", 4, "AVX2"},
                                              {"avx2x8", 8, "AVX2"},
                                              {"avx512x8", 8, kAvx512},
                                              {"avx512x16", 16, kAvx512}};
  return paths;
}

inline bool CpuHasAvx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
}

// Whether this CPU has the instructions a path, or the batch's lane width `width`, needs.
inline bool CpuHasIsaFor(const LanePath& path) {
  if (path.isa == kAvx512) return CpuHasAvx512();
  return path.width == 1 || __builtin_cpu_supports("avx2");
}
inline bool CpuHasIsaFor(int width) {
  if (width == 16) return CpuHasAvx512();
  if (width == 4 || width == 8) return __builtin_cpu_supports("avx2");
  return width == 1;
}

// The path's batch decomposition; false where this CPU does not run it.
template <class Source>
bool Decompose(const LanePath& path, std::span<const Source> sources, PowerMode mode,
               std::span<PowerDecomposition> out) {
  if (path.width == 1) return DecomposeAffineBatchAtWidth(1, sources, mode, out);
  return DecomposeAffineBatchWithKernel(path.name, sources, mode, out);
}

// Whether the path runs at all: an empty batch writes nothing either way.
inline bool PathRuns(const LanePath& path) {
  return Decompose(path, std::span<const Matrix3>(), PowerMode::kPlain,
                   std::span<PowerDecomposition>());
}

// A decomposition of another matrix with its doubles poisoned, as a reused buffer holds.
inline PowerDecomposition Stale() {
  PowerDecomposition d;
  Matrix3 halfTurn(1);
  halfTurn.m[0][0] = halfTurn.m[1][1] = -1.0f;
  halfTurn.m[3][0] = 2.0f;
  DecomposeAffine(halfTurn, PowerMode::kRotateNegatives, d);
  return decomposition_fields::WithDoublesPoisoned(d);
}

// A source of a batch, its name in reports, and its one-matrix decompositions.
template <class Source>
struct Item {
  Source source;
  std::string name;
  PowerDecomposition expected[2];  // by PowerMode's value
  // The corpus's stored powers of a Matrix3 source, mode 0's exponents then mode 1's.
  const Matrix3* stored = nullptr;
};

template <class Source>
Item<Source> MakeItem(const Source& source, std::string name) {
  Item<Source> item{source, std::move(name), {}, nullptr};
  for (int mode = 0; mode < 2; ++mode)
    DecomposeAffine(source, PowerModeFrom(mode), item.expected[mode]);
  return item;
}

// What all the batches of one test found: counts, and the first few mismatches in full.
struct Report {
  std::size_t decompositions = 0;
  std::size_t mismatches = 0;
  std::size_t refusals = 0;
  std::string shown;

  void Add(const std::string& what) {
    if (++mismatches <= 8) shown += "\n  " + what;
  }
  std::string Summary() const {
    return std::to_string(mismatches) + " mismatches, " + std::to_string(refusals) +
           " batches refused, of " + std::to_string(decompositions) + " decompositions:" + shown;
  }
};

// Where position p of a batch of n sits when it is reduced in groups of `width`.
inline std::string Place(std::size_t p, std::size_t n, int width) {
  const std::size_t inGroups = n - n % std::size_t(width);
  std::string place = "position " + std::to_string(p) + " of " + std::to_string(n);
  if (p < inGroups)
    return place + " (lane " + std::to_string(p % width) + " of a group of " +
           std::to_string(width) + ")";
  return place + " (in the last " + std::to_string(n - inGroups) + ", left to narrower groups)";
}

// The corpus's stored powers of the batch's decomposition, for a Matrix3 item from it.
inline void CheckStoredPowers(const Item<Matrix3>& item, const PowerDecomposition& d, int mode,
                              const std::vector<double>& exponents, const std::string& where,
                              Report& report) {
  if (item.stored == nullptr) return;
  for (std::size_t j = 0; j < exponents.size(); ++j) {
    const Matrix3 raised = RaiseAffine(d, exponents[j]);
    const Matrix3& stored = item.stored[mode * exponents.size() + j];
    if (std::memcmp(&raised, &stored, sizeof(Matrix3)) == 0) continue;
    int k = 0;
    while (k < 12 && std::memcmp(&raised.m[k / 3][k % 3], &stored.m[k / 3][k % 3], 4) == 0) ++k;
    report.Add(where + ": RaiseAffine at u " + std::to_string(exponents[j]) + " differs from the " +
               "stored power at " + (k < 12 ? "element " + std::to_string(k) : "the flags"));
  }
}

inline void CheckStoredPowers(const Item<Affine64>&, const PowerDecomposition&, int,
                              const std::vector<double>&, const std::string&, Report&) {}

// Decomposes items[order[0]], items[order[1]], ... as one batch by `path` into stale
// buffers and checks each against its one-matrix decomposition and stored powers.
template <class Source>
void CheckBatch(const LanePath& path, int mode, const std::vector<Item<Source>>& items,
                const std::vector<std::size_t>& order, const std::string& arrangement,
                Report& report, const std::vector<double>& exponents = {}) {
  std::vector<Source> sources;
  sources.reserve(order.size());
  for (std::size_t i : order) sources.push_back(items[i].source);
  static const PowerDecomposition stale = Stale();
  std::vector<PowerDecomposition> out(order.size(), stale);
  if (!Decompose(path, std::span<const Source>(sources), PowerModeFrom(mode),
                 std::span<PowerDecomposition>(out))) {
    ++report.refusals;
    return;
  }
  for (std::size_t p = 0; p < order.size(); ++p) {
    const Item<Source>& item = items[order[p]];
    ++report.decompositions;
    const std::string where = item.name + ", mode " + std::to_string(mode) + ", " + path.name +
                              ", " + arrangement + ", " + Place(p, order.size(), path.width);
    const std::string difference =
        decomposition_fields::Difference(item.expected[mode], "one by one", out[p], "batch");
    if (!difference.empty()) report.Add(where + ": " + difference);
    CheckStoredPowers(item, out[p], mode, exponents, where, report);
  }
}

// The items first..end-1 in a seeded shuffle, after `lead` fillers: run with lead 0 to
// width-1, each shuffled item takes every lane of a group once.
inline std::vector<std::size_t> Arrangement(std::size_t first, std::size_t end, unsigned seed,
                                            const std::vector<std::size_t>& fillers,
                                            std::size_t lead) {
  std::vector<std::size_t> order;
  for (std::size_t i = first; i < end; ++i) order.push_back(i);
  std::mt19937_64 rng(seed);
  std::shuffle(order.begin(), order.end(), rng);
  order.insert(order.begin(), fillers.begin(), fillers.begin() + lead);
  return order;
}

}  // namespace batch_check
