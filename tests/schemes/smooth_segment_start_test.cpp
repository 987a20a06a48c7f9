#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/affine_power.h"
#include "engine/eigenvalues.h"
#include "engine/power_facade.h"
#include "schemes/smooth_test_keys.h"
#include "schemes/smooth_transform.h"

// Segments whose end key's velocity has negative real eigenvalues. In power mode 0 such a
// velocity's powers are not a one-parameter group, so carrying the start key by Pow(V, k)
// while the end factor at the start is Pow(V, -k) would leave the path off the start key.

namespace {

using smooth_test::Distance;

// The measured misses are float rounding (below 1e-6); 1e-5 leaves room on keys of order 2.
constexpr double kTolerance = 1e-5;

// A half turn about z with a squash: eigenvalues -2 and -0.5 in the xy plane, 1 along z.
const Matrix3 kHalfTurnSquash = ScaleMatrix({-2, -0.5f, 1});

int DistinctNegativeRealRoots(const Matrix3& m) {
  Complex roots[4];
  ComputeEigenvalues(m, roots);
  int count = 0;
  double previous = NAN;
  for (int r = 1; r < 4; ++r) {
    if (std::fabs(roots[r].im) > 1e-6 || !(roots[r].re < 0)) continue;
    if (count == 0 || std::fabs(roots[r].re - previous) > 0.1) ++count;
    previous = roots[r].re;
  }
  return count;
}

struct StartCase {
  std::string name;
  smooth_test::KeySet keys;
  int segment;
};

TEST(SmoothSegmentStart, MeetsTheStartKeyWhenTheEndVelocityHasNegativeEigenvalues) {
  const Matrix3 start = smooth_test::Keyed(Matrix3(1), {1, 0, 0});
  const StartCase cases[] = {
      {"even segment", {{0, start}, {4800, start * kHalfTurnSquash}}, 0},
      {"odd segment",
       {{0, start},
        {4800, start * kHalfTurnSquash},
        {9600, start * kHalfTurnSquash * kHalfTurnSquash}},
       1},
  };
  for (const StartCase& test : cases) {
    SmoothTransform c(0);
    smooth_test::SetKeys(c, test.keys);
    const int i = test.segment;
    const Matrix3& endVelocity = c.segments[i + 1];
    ASSERT_EQ(DistinctNegativeRealRoots(endVelocity), 2) << test.name;

    const double duration = c.keys[i].duration;
    const double k = 2 * duration / 3.141592653589793;
    SetPowerMode(0);
    const Matrix3 roundTrip = AffinePow(endVelocity, k) * AffinePow(endVelocity, -k);
    ASSERT_GT(Distance(roundTrip, Matrix3(1)), 0.1)
        << test.name << ": the carry there and back must not cancel, or this pins nothing";

    EXPECT_LE(Distance(c.EvalSegment(i, 1e-9), c.keys[i].value), kTolerance) << test.name;
    EXPECT_LE(Distance(c.EvalSegment(i, duration), c.keys[i + 1].value), kTolerance) << test.name;
  }
}

// The start factor still sets the slope there (the end factor's exponent is flat at the
// start): a short step into the segment moves as key i's own velocity does. The step is
// 1e-4 s, so the difference is of order step^2 * |P''|, well below 1e-6; the values'
// rounding (2e-7) dominates.
TEST(SmoothSegmentStart, KeepsTheStartKeysVelocityThere) {
  const Matrix3 start = smooth_test::Keyed(Matrix3(1), {1, 0, 0});
  SmoothTransform c(0);
  smooth_test::SetKeys(c, {{0, start},
                           {4800, start * kHalfTurnSquash},
                           {9600, start * kHalfTurnSquash * kHalfTurnSquash}});
  const double step = 1e-4;
  for (int i = 0; i < 2; ++i) {
    SetPowerMode(0);
    const Matrix3 motion = AffinePow(c.segments[i], step);
    const Matrix3& key = c.keys[i].value;
    const Matrix3 expected = i % 2 == 1 ? motion * key : key * motion;
    EXPECT_LE(Distance(c.EvalSegment(i, step), expected), 1e-6) << "segment " << i;
  }
}

}  // namespace
