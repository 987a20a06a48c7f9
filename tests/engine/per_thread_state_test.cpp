// The engine's mode and pairing state belong to the thread that sets them: threads raising
// matrices in different modes at once get the results a single thread gets.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/affine_power.h"
#include "engine/power_state.h"
#include "hard_matrices.h"

namespace {

Matrix3 Pow(const Matrix3& m, double u, int mode) {
  SetPowerMode(mode);
  return AffinePow(m, u);
}

TEST(PerThreadState, ANewThreadStartsInThePlainMode) {
  SetPowerMode(0);
  int seen = -1;
  std::thread([&seen] { seen = PowerMode; }).join();
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(PowerMode, 0);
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
