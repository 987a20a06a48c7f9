#include <gtest/gtest.h>

#include "schemes/linear_transform.h"
#include "schemes/smooth_test_keys.h"
#include "schemes/smooth_transform.h"

// Keys of opposite handedness (a mirrored key beside an unmirrored one): no path of
// invertible matrices joins them, so the segments around such a step take the plain power
// path and every other segment stays smooth.

namespace {

using smooth_test::Distance;
using smooth_test::KeySet;

// The plain power path meets its keys to float rounding (measured below 1e-6 here).
constexpr double kTolerance = 1e-5;
constexpr double kFractions[] = {1e-9, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0};

TEST(SmoothHandedness, AlternatingMirroredKeysStayFiniteThroughEveryKey) {
  for (uint32_t seed : {31u, 32u, 33u}) {
    const KeySet keys = smooth_test::SeededKeys(seed, 6, 1.2, [](int j) { return j % 2 == 1; });
    SmoothTransform smooth(0);
    LinearTransform linear(0);
    smooth_test::SetKeys(smooth, keys);
    smooth_test::SetKeys(linear, keys);
    for (int i = 0; i + 1 < smooth.keys.Count(); ++i) {
      const double duration = smooth.keys[i].duration;
      for (double fraction : kFractions) {
        const Matrix3 value = smooth.EvalSegment(i, fraction * duration);
        EXPECT_TRUE(smooth_test::IsFinite(value)) << "seed " << seed << ", segment " << i;
        EXPECT_EQ(value, linear.EvalSegment(i, fraction * duration))
            << "seed " << seed << ", segment " << i << " at " << fraction;
      }
      EXPECT_LE(Distance(smooth.EvalSegment(i, 1e-9), keys[i].value), kTolerance);
      EXPECT_LE(Distance(smooth.EvalSegment(i, duration), keys[i + 1].value), kTolerance);
    }
  }
}

// One mirrored key (5 of 7) changes only the segments whose keys i-1 .. i+2 include it; the
// segments before keep the smooth values of the same keys without the mirror, bit for bit.
TEST(SmoothHandedness, OnlySegmentsNextToTheStepLeaveTheSmoothPath) {
  const int mirroredKey = 5;
  const KeySet mixed = smooth_test::SeededKeys(34, 7, 1.2, [&](int j) { return j == mirroredKey; });
  const KeySet plain = smooth_test::SeededKeys(34, 7, 1.2);
  SmoothTransform smooth(0), unmirrored(0);
  LinearTransform linear(0);
  smooth_test::SetKeys(smooth, mixed);
  smooth_test::SetKeys(unmirrored, plain);
  smooth_test::SetKeys(linear, mixed);

  for (int i = 0; i + 1 < smooth.keys.Count(); ++i) {
    const bool nearStep = i + 2 >= mirroredKey;
    const double duration = smooth.keys[i].duration;
    for (double fraction : kFractions) {
      const double s = fraction * duration;
      if (nearStep) {
        EXPECT_EQ(smooth.EvalSegment(i, s), linear.EvalSegment(i, s)) << "segment " << i;
      } else {
        EXPECT_EQ(smooth.EvalSegment(i, s), unmirrored.EvalSegment(i, s)) << "segment " << i;
      }
    }
    if (!nearStep) {
      // Else the bit-for-bit match above could be two linear paths agreeing.
      const double mid = 0.5 * duration;
      EXPECT_GT(Distance(unmirrored.EvalSegment(i, mid), linear.EvalSegment(i, mid)), 1e-3)
          << "segment " << i;
    }
  }
}

}  // namespace
