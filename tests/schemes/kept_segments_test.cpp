// Controllers keep decompositions and blends of many segments for scrubbing, within the
// host's kept-memory budget: whatever is kept, every value is the one a fresh controller
// computes, and the budget is honoured and given back.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "host/kept_memory_budget.h"
#include "schemes/linear_transform.h"
#include "schemes/smooth_test_keys.h"
#include "schemes/smooth_transform.h"

namespace {

using smooth_test::EvaluateAbsolute;
using smooth_test::KeySet;

bool SameBits(const Matrix3& a, const Matrix3& b) {
  return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

template <class Scheme>
std::unique_ptr<Scheme> Keyed(const KeySet& keys) {
  auto c = std::make_unique<Scheme>(0);
  smooth_test::SetKeys(*c, keys);
  return c;
}

// Seeded random times over the keys' range, so that segments are met out of order.
std::vector<TimeValue> RandomTimes(const KeySet& keys, int count) {
  std::mt19937 rng(17);
  std::uniform_int_distribution<TimeValue> pick(keys.front().time, keys.back().time);
  std::vector<TimeValue> times;
  for (int k = 0; k < count; ++k) times.push_back(pick(rng));
  return times;
}

// Each value of a controller that keeps what the budget allows equals a fresh controller's
// (which keeps nothing between its evaluations), in both classes and at any budget.
template <class Scheme>
void ExpectKeptValuesEqualFreshOnes(std::size_t budget) {
  const KeySet keys = smooth_test::SeededKeys(5, 90, 2.5);
  const std::size_t before = KeptMemoryInUse();
  SetKeptMemoryBudget(budget);
  {
    const auto kept = Keyed<Scheme>(keys);
    int differing = 0;
    for (const TimeValue t : RandomTimes(keys, 600)) {
      const auto fresh = Keyed<Scheme>(keys);
      differing += !SameBits(EvaluateAbsolute(*kept, t), EvaluateAbsolute(*fresh, t));
    }
    EXPECT_EQ(differing, 0) << "budget " << budget;
    EXPECT_LE(KeptMemoryInUse(), budget < before ? before : budget);
  }
  EXPECT_EQ(KeptMemoryInUse(), before) << "a destroyed controller gives its memory back";
  SetKeptMemoryBudget(kDefaultKeptMemoryBudget);
}

TEST(KeptSegments, LinearValuesAreAFreshControllersAtAnyBudget) {
  for (const std::size_t budget : {std::size_t(0), std::size_t(20000), kDefaultKeptMemoryBudget})
    ExpectKeptValuesEqualFreshOnes<LinearTransform>(budget);
}

TEST(KeptSegments, SmoothValuesAreAFreshControllersAtAnyBudget) {
  for (const std::size_t budget : {std::size_t(0), std::size_t(20000), kDefaultKeptMemoryBudget})
    ExpectKeptValuesEqualFreshOnes<SmoothTransform>(budget);
}

// Scrubbing keeps up to 64 segments a controller while the budget allows, and no more
// memory than the budget; with no budget it keeps only what it always keeps.
TEST(KeptSegments, ScrubbingKeepsSegmentsWithinTheBudget) {
  const KeySet keys = smooth_test::SeededKeys(9, 100, 2.5);
  const std::size_t before = KeptMemoryInUse();
  for (const std::size_t budget : {std::size_t(0), kDefaultKeptMemoryBudget}) {
    SetKeptMemoryBudget(budget);
    const auto c = Keyed<SmoothTransform>(keys);
    for (const TimeValue t : RandomTimes(keys, 2000)) EvaluateAbsolute(*c, t);
    const std::size_t kept = KeptMemoryInUse() - before;
    if (budget == 0) {
      EXPECT_EQ(kept, 0u);
    } else {
      // 60 velocities and 62 blends beyond those always kept: about 350 KB.
      EXPECT_GT(kept, 200000u);
      EXPECT_LT(kept, 600000u);
    }
  }
  SetKeptMemoryBudget(kDefaultKeptMemoryBudget);
  EXPECT_EQ(KeptMemoryInUse(), before);
}

}  // namespace
