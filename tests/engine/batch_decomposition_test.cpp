// The batch decomposition gives every matrix the one-matrix path's decomposition bit for bit:
// at every lane width this CPU runs, in every lane of a group, beside matrices of any other
// class, in both modes; and its powers are the regression corpus's stored results.

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "batch_check.h"
#include "batch_edge_matrices.h"
#include "corpus_inputs.h"
#include "engine/batch_decomposition.h"
#include "engine/testing.h"
#include "fuzz/decomposition_fields.h"
#include "power_corpus.h"

// Under AddressSanitizer every seventh corpus input is run, each still in every lane.
#if defined(__SANITIZE_ADDRESS__)
#define XF_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XF_UNDER_ASAN 1
#endif
#endif
#ifdef XF_UNDER_ASAN
constexpr std::size_t kCorpusStride = 7;
#else
constexpr std::size_t kCorpusStride = 1;
#endif

namespace {

using batch_check::Arrangement;
using batch_check::CheckBatch;
using batch_check::Item;
using batch_check::MakeItem;
using batch_check::Report;

constexpr int kMaxWidth = 16;

const corpus::Corpus& StoredCorpus() {
  static const corpus::Corpus c = [] {
    corpus::Corpus read;
    if (!corpus::Read(corpus::DefaultPath(), read)) read.inputs.clear();
    return read;
  }();
  return c;
}

// The corpus inputs (every stride-th), then kMaxWidth - 1 ordinary fillers.
template <class Source>
std::vector<Item<Source>> CorpusItems(Source (*convert)(const Matrix3&)) {
  const corpus::Corpus& c = StoredCorpus();
  const std::size_t perInput = corpus::kModes * c.exponents.size();
  std::vector<Item<Source>> items;
  for (std::size_t i = 0; i < c.inputs.size(); i += kCorpusStride) {
    items.push_back(MakeItem(convert(c.inputs[i]), "corpus input " + std::to_string(i) + " (" +
                                                       corpus::InputClass(i) + ")"));
    items.back().stored = &c.results[i * perInput];
  }
  const std::vector<Matrix3> fillers = batch_cases::OrdinaryFloats(kMaxWidth - 1, 5);
  for (std::size_t k = 0; k < fillers.size(); ++k)
    items.push_back(MakeItem(convert(fillers[k]), "filler " + std::to_string(k)));
  return items;
}

Matrix3 AsIs(const Matrix3& m) {
  return m;
}

// The table's cases, then ordinary matrices to mix among them and to lead them.
template <class Source>
std::vector<Item<Source>> EdgeItems(const std::vector<batch_cases::Named<Source>>& table,
                                    const std::vector<Source>& ordinary) {
  std::vector<Item<Source>> items;
  for (const auto& c : table) items.push_back(MakeItem(c.m, c.name));
  for (std::size_t k = 0; k < ordinary.size(); ++k)
    items.push_back(MakeItem(ordinary[k], "ordinary matrix " + std::to_string(k)));
  return items;
}

std::vector<std::size_t> Range(std::size_t first, std::size_t end) {
  std::vector<std::size_t> r;
  for (std::size_t i = first; i < end; ++i) r.push_back(i);
  return r;
}

// Items 0..end-1 in a seeded shuffle after 0 to width-1 leading fillers (the items from end
// on), so that each takes every lane of a group; in both modes.
template <class Source>
void CheckInEveryLane(const batch_check::LanePath& path, const std::vector<Item<Source>>& items,
                      std::size_t end, unsigned seed, Report& report,
                      const std::vector<double>& exponents = {}) {
  const std::vector<std::size_t> fillers = Range(end, items.size());
  ASSERT_GE(fillers.size(), std::size_t(path.width - 1));
  for (int mode = 0; mode < 2; ++mode)
    for (int lead = 0; lead < path.width; ++lead)
      CheckBatch(path, mode, items, Arrangement(0, end, seed, fillers, lead),
                 "shuffled after " + std::to_string(lead) + " fillers", report, exponents);
}

// A test of one lane path: refused only where this CPU lacks the path's instructions.
class BatchByPath : public testing::TestWithParam<batch_check::LanePath> {
 protected:
  void SetUp() override {
    path_ = GetParam();
    if (batch_check::PathRuns(path_)) return;
    if (batch_check::CpuHasIsaFor(path_))
      FAIL() << path_.name << " refused on a CPU with " << path_.isa;
    GTEST_SKIP() << "this CPU has no " << path_.isa << ": " << path_.name << " not run";
  }

  batch_check::LanePath path_{};
};

TEST_P(BatchByPath, CorpusDecomposesAsOneByOneAndRaisesToTheStoredResults) {
  const corpus::Corpus& c = StoredCorpus();
  ASSERT_GE(c.inputs.size(), 3000u) << corpus::DefaultPath();
  const std::vector<Item<Matrix3>> items = CorpusItems(&AsIs);
  Report report;
  CheckInEveryLane(path_, items, items.size() - (kMaxWidth - 1), 20240917, report, c.exponents);
  EXPECT_EQ(report.mismatches + report.refusals, 0u) << report.Summary();
}

TEST_P(BatchByPath, WidenedCorpusDecomposesAsOneByOne) {
  ASSERT_GE(StoredCorpus().inputs.size(), 3000u) << corpus::DefaultPath();
  const std::vector<Item<Affine64>> items = CorpusItems(&Widen);
  Report report;
  CheckInEveryLane(path_, items, items.size() - (kMaxWidth - 1), 1024, report);
  EXPECT_EQ(report.mismatches + report.refusals, 0u) << report.Summary();
}

// The edge cases shuffled among as many ordinary matrices, then in table order, so that
// whole groups are edge too.
template <class Source>
void CheckEdges(const batch_check::LanePath& path,
                const std::vector<batch_cases::Named<Source>>& table,
                const std::vector<Source>& ordinary, Report& report) {
  const std::vector<Item<Source>> items = EdgeItems(table, ordinary);
  const std::size_t mixed = items.size() - (kMaxWidth - 1);
  CheckInEveryLane(path, items, mixed, 77, report);
  for (int mode = 0; mode < 2; ++mode)
    CheckBatch(path, mode, items, Range(0, table.size()), "in table order", report);
}

TEST_P(BatchByPath, EdgeFloatsDecomposeAsOneByOneBesideOrdinaryMatrices) {
  const auto table = batch_cases::EdgeFloats();
  Report report;
  CheckEdges(path_, table, batch_cases::OrdinaryFloats(table.size() + kMaxWidth, 11), report);
  EXPECT_EQ(report.mismatches + report.refusals, 0u) << report.Summary();
}

TEST_P(BatchByPath, EdgeDoublesDecomposeAsOneByOneBesideOrdinaryMatrices) {
  const auto table = batch_cases::EdgeDoubles();
  Report report;
  CheckEdges(path_, table, batch_cases::OrdinaryDoubles(table.size() + kMaxWidth, 13), report);
  EXPECT_EQ(report.mismatches + report.refusals, 0u) << report.Summary();
}

// Every batch size from empty to two groups and a remainder: each entry as one by one, and
// the decomposition after the last left as it was.
TEST_P(BatchByPath, EverySizeWritesItsEntriesAndNoMore) {
  const std::vector<Matrix3> ordinary = batch_cases::OrdinaryFloats(2 * path_.width + 3, 3);
  const PowerDecomposition stale = batch_check::Stale();
  for (std::size_t n = 0; n <= ordinary.size(); ++n) {
    std::vector<PowerDecomposition> out(n + 1, stale);
    ASSERT_TRUE(batch_check::Decompose(path_, std::span<const Matrix3>(ordinary.data(), n),
                                       PowerMode::kRotateNegatives, std::span(out.data(), n)));
    for (std::size_t p = 0; p < n; ++p) {
      PowerDecomposition expected;
      DecomposeAffine(ordinary[p], PowerMode::kRotateNegatives, expected);
      EXPECT_EQ(decomposition_fields::Difference(expected, "one by one", out[p], "batch"), "")
          << "batch of " << n << ", " << batch_check::Place(p, n, path_.width);
    }
    EXPECT_EQ(decomposition_fields::Difference(stale, "before", out[n], "after"), "")
        << "the decomposition after a batch of " << n << " was written";
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, BatchByPath, testing::ValuesIn(batch_check::LanePaths()),
                         [](const testing::TestParamInfo<batch_check::LanePath>& p) {
                           return std::string(p.param.name);
                         });

// A width that is no lane count, or one whose instructions this CPU lacks, is refused with
// the output untouched.
TEST(BatchDecomposition, RefusesWidthsItCannotRunWritingNothing) {
  std::vector<int> refused = {0, -1, 3, 5, 7, 32};
  for (int width : {4, 8, 16})
    if (!batch_check::CpuHasIsaFor(width)) refused.push_back(width);
  const std::vector<Matrix3> floats = batch_cases::OrdinaryFloats(kMaxWidth, 9);
  std::vector<Affine64> doubles;
  for (const Matrix3& m : floats) doubles.push_back(Widen(m));
  const PowerDecomposition stale = batch_check::Stale();
  for (int width : refused) {
    std::vector<PowerDecomposition> out(floats.size(), stale);
    EXPECT_FALSE(DecomposeAffineBatchAtWidth(width, std::span<const Matrix3>(floats),
                                             PowerMode::kPlain, std::span(out)))
        << "width " << width;
    EXPECT_FALSE(DecomposeAffineBatchAtWidth(width, std::span<const Affine64>(doubles),
                                             PowerMode::kPlain, std::span(out)))
        << "width " << width;
    for (std::size_t p = 0; p < out.size(); ++p)
      EXPECT_EQ(decomposition_fields::Difference(stale, "before", out[p], "after"), "")
          << "width " << width << " wrote entry " << p;
  }
  std::vector<PowerDecomposition> out(floats.size(), stale);
  EXPECT_FALSE(DecomposeAffineBatchWithKernel("avx1024x32", std::span<const Matrix3>(floats),
                                              PowerMode::kPlain, std::span(out)));
  for (const batch_check::LanePath& path : batch_check::LanePaths()) {
    if (batch_check::CpuHasIsaFor(path)) continue;
    EXPECT_FALSE(batch_check::Decompose(path, std::span<const Matrix3>(floats), PowerMode::kPlain,
                                        std::span(out)))
        << path.name;
  }
  for (std::size_t p = 0; p < out.size(); ++p)
    EXPECT_EQ(decomposition_fields::Difference(stale, "before", out[p], "after"), "")
        << "a refused kernel wrote entry " << p;
}

// The dispatching entry runs the widest width the CPU has, with the same bits.
TEST(BatchDecomposition, DispatchTakesTheWidestWidthAndGivesTheSameBits) {
  const int widest = batch_check::CpuHasAvx512() ? 16 : __builtin_cpu_supports("avx2") ? 4 : 1;
  EXPECT_EQ(BatchLaneWidth(), widest);
  const auto table = batch_cases::EdgeDoubles();
  const std::vector<Item<Affine64>> items =
      EdgeItems(table, batch_cases::OrdinaryDoubles(table.size(), 17));
  const std::vector<std::size_t> order = Arrangement(0, items.size(), 5, {}, 0);
  std::vector<Affine64> sources;
  for (std::size_t i : order) sources.push_back(items[i].source);
  for (int mode = 0; mode < 2; ++mode) {
    std::vector<PowerDecomposition> out(sources.size(), batch_check::Stale());
    DecomposeAffineBatch(sources, PowerModeFrom(mode), out);
    for (std::size_t p = 0; p < sources.size(); ++p)
      EXPECT_EQ(decomposition_fields::Difference(items[order[p]].expected[mode], "one by one",
                                                 out[p], "batch"),
                "")
          << items[order[p]].name << ", mode " << mode << ", "
          << batch_check::Place(p, sources.size(), BatchLaneWidth());
  }
}

// The comparison itself: a change of one byte of any field is found in that field, and the
// fields lie inside the struct without overlapping.
TEST(DecompositionFields, FindAChangeInEveryFieldAndNoneOverlap) {
  const auto& fields = decomposition_fields::Fields();
  std::vector<int> owner(sizeof(PowerDecomposition), -1);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const auto& f = fields[k];
    ASSERT_LE(f.offset + f.size, sizeof(PowerDecomposition)) << f.name;
    for (std::size_t b = f.offset; b < f.offset + f.size; ++b) {
      EXPECT_EQ(owner[b], -1) << f.name << " overlaps " << fields[owner[b]].name;
      owner[b] = int(k);
    }
  }
  const PowerDecomposition base = batch_check::Stale();
  for (const auto& f : fields) {
    PowerDecomposition changed = base;
    reinterpret_cast<char*>(&changed)[f.offset + f.size - 1] ^= 1;
    const decomposition_fields::Field* found = decomposition_fields::FirstDifference(base, changed);
    ASSERT_NE(found, nullptr) << f.name;
    EXPECT_EQ(found->name, f.name);
  }
}

}  // namespace
