// A decomposition raised to an exponent gives what the whole power call gives, bit for bit,
// in either mode, however decompositions and raises of different matrices interleave.

#include "engine/power_decomposition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "power_corpus.h"

namespace {

bool SameBits(const Matrix3& a, const Matrix3& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(PowerDecomposition, InterleavedRaisesReproduceTheCorpus) {
  corpus::Corpus c;
  ASSERT_TRUE(corpus::Read(corpus::DefaultPath(), c));
  const std::size_t exponents = c.exponents.size();
  // Decompose a batch of inputs up front, then raise them in a shuffled order of (input,
  // mode, exponent), so that no raise follows its own decomposition.
  constexpr std::size_t kBatch = 64;
  std::mt19937_64 rng(8);
  std::size_t mismatches = 0;
  for (std::size_t first = 0; first < c.inputs.size(); first += kBatch) {
    const std::size_t count = std::min(kBatch, c.inputs.size() - first);
    std::vector<PowerDecomposition> d(count);
    for (std::size_t i = 0; i < count; ++i) DecomposeAffine(c.inputs[first + i], d[i]);
    std::vector<std::size_t> order(count * corpus::kModes * exponents);
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), rng);
    for (std::size_t k : order) {
      const std::size_t i = k / (corpus::kModes * exponents);
      const int mode = int(k / exponents % corpus::kModes);
      SetPowerMode(mode);
      const Matrix3 raised = RaiseAffine(d[i], c.exponents[k % exponents]);
      const Matrix3& stored =
          c.results[(first + i) * corpus::kModes * exponents + k % (corpus::kModes * exponents)];
      // The corpus stores elements only; the flags follow the source's.
      Matrix3 expected = stored;
      expected.flags = c.inputs[first + i].flags & ~Matrix3::IDENT_BITS;
      if (!SameBits(raised, expected)) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
