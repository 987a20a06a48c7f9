/*
 * Evaluates a line from value 0 to value 1 at times up to the limits of TimeValue and compares the
 * fractions exactly.
 */
#include <gtest/gtest.h>

#include "hostapi/time_curve.h"

namespace {

struct CurveCase {
  TimeValue first, last, t;
  double expected;
};

// Points further apart than a 32-bit tick difference holds still interpolate by their times.
TEST(LinearCurve, InterpolatesAcrossTheWholeTimeRange) {
  // In the fourth row the span is 4000000000, beyond a signed 32-bit int: (1000000000 +
  // 2000000000) / 4000000000 = 0.75.
  const CurveCase cases[] = {
      {0, 4800, 1200, 0.25},
      {TIME_NegInfinity, TIME_PosInfinity, 0, 2147483648.0 / 4294967295.0},
      {TIME_NegInfinity, TIME_PosInfinity, TIME_PosInfinity - 1, 4294967294.0 / 4294967295.0},
      {-2000000000, 2000000000, 1000000000, 0.75},
      {TIME_NegInfinity, 1, 0, 2147483648.0 / 2147483649.0},
  };
  for (const CurveCase& c : cases) {
    const LinearCurve curve({{c.first, 0.0}, {c.last, 1.0}});
    Interval valid = FOREVER;
    EXPECT_EQ(curve.Evaluate(c.t, valid), c.expected) << c.first << " " << c.last << " " << c.t;
    // The value changes with time, so FOREVER must shrink to the one instant evaluated.
    EXPECT_EQ(valid, Interval::Instant(c.t));
  }
}

}  // namespace
