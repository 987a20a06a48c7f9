// The mode the free functions raise in belongs to the thread that sets it: threads raising
// matrices in different modes at once get the results a single thread gets.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/power_facade.h"
#include "hard_matrices.h"

namespace {

Matrix3 Pow(const Matrix3& m, double u, int mode) {
  SetPowerMode(mode);
  return AffinePow(m, u);
}

TEST(PerThreadState, ANewThreadStartsInThePlainMode) {
  // A half turn to 0.5: mode 0 turns it a quarter, mode 1 keeps only the real parts, 0.
  const Matrix3 halfTurn = hard::Make({-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0});
  const Matrix3 plain = Pow(halfTurn, 0.5, 1);
  SetPowerMode(0);
  Matrix3 seen;
  std::thread([&] { seen = AffinePow(halfTurn, 0.5); }).join();
  EXPECT_TRUE(seen == plain);
  EXPECT_FALSE(AffinePow(halfTurn, 0.5) == plain);
  SetPowerMode(1);
}

TEST(PerThreadState, ThreadsInDifferentModesDoNotDisturbEachOther) {
  // A half turn with shear: mode 0 pairs its negative eigenvalues, mode 1 does not.
  const Matrix3 m = hard::Make({-1, 0.5f, 0, 0, -1, 0, 0, 0, 1, 1, 2, 3});
  const Matrix3 expected[2] = {Pow(m, 0.5, 0), Pow(m, 0.5, 1)};
  ASSERT_FALSE(expected[0] == expected[1]);
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k) {
    threads.emplace_back([&, k] {
      const int mode = k % 2;
      for (int i = 0; i < 2000; ++i) {
        SetPowerMode(mode);
        if (!(AffinePow(m, 0.5) == expected[mode])) ++wrong[k];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(wrong[k], 0) << "thread " << k;
}

}  // namespace
