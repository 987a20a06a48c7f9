// An AffinePower raised to an exponent gives what the whole power call gives, bit for bit, in
// either mode, however objects of different matrices are raised in turn or at once.

#include "engine/affine_power.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "hard_matrices.h"
#include "power_corpus.h"

namespace {

bool SameBits(const Matrix3& a, const Matrix3& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(AffinePowerObject, InterleavedRaisesReproduceTheCorpus) {
  corpus::Corpus c;
  ASSERT_TRUE(corpus::Read(corpus::DefaultPath(), c));
  const std::size_t exponents = c.exponents.size();
  const std::size_t perInput = corpus::kModes * exponents;
  // Make a batch of objects up front, then raise them in a shuffled order of (input, mode,
  // exponent), so that no raise follows its own decomposition.
  constexpr std::size_t kBatch = 64;
  std::mt19937_64 rng(8);
  std::size_t mismatches = 0;
  for (std::size_t first = 0; first < c.inputs.size(); first += kBatch) {
    const std::size_t count = std::min(kBatch, c.inputs.size() - first);
    std::vector<AffinePower> powers;
    for (std::size_t i = 0; i < count; ++i)
      for (int mode = 0; mode < corpus::kModes; ++mode)
        powers.emplace_back(c.inputs[first + i], PowerModeFrom(mode));
    std::vector<std::size_t> order(count * perInput);
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), rng);
    for (std::size_t k : order) {
      const Matrix3 raised = powers[k / exponents](c.exponents[k % exponents]);
      const std::size_t i = k / perInput;
      // The corpus stores elements only; the flags follow the source's.
      Matrix3 expected = c.results[(first + i) * perInput + k % perInput];
      expected.flags = c.inputs[first + i].flags & ~Matrix3::IDENT_BITS;
      if (!SameBits(raised, expected)) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

// One object shared by threads that raise it at once: each sees the single-threaded values.
TEST(AffinePowerObject, OneObjectRaisedFromTwoThreadsAtOnce) {
  for (const hard::Case& c : hard::Table()) {
    for (const PowerMode mode : {PowerMode::kRotateNegatives, PowerMode::kPlain}) {
      const AffinePower power(c.m, mode);
      std::vector<Matrix3> expected;
      for (int k = 0; k < 64; ++k) expected.push_back(power(k / 16.0 - 1.0));
      int wrong[2] = {0, 0};
      auto raiseAll = [&](int t) {
        for (int round = 0; round < 20; ++round)
          for (int k = 0; k < 64; ++k)
            if (!SameBits(power(k / 16.0 - 1.0), expected[k])) ++wrong[t];
      };
      std::thread other(raiseAll, 1);
      raiseAll(0);
      other.join();
      EXPECT_EQ(wrong[0] + wrong[1], 0) << c.name;
    }
  }
}

TEST(AffinePowerObject, DefaultObjectRaisesTheIdentity) {
  const AffinePower identity;
  Matrix3 expected(1);
  expected.flags = 0;
  for (const double u : {0.0, 0.5, -3.0}) EXPECT_TRUE(SameBits(identity(u), expected)) << u;
}

}  // namespace
