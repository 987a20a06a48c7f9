/*
 * Sets keys on a LinearTransform and checks the matrices it gives inside segments and beyond the
 * end keys, and the stored segments themselves. A segment holds the whole step from one key to the
 * next, with its duration in seconds at 4800 ticks each. EvalSegment takes seconds from the
 * segment's start, EvalBeyondKeys takes key times and the wanted time in ticks. SetKeyValue brings
 * the segments up to date, while a key value written directly needs UpdateSegmentsAt afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "schemes/linear_transform.h"

namespace {

// Elementwise distance of the 12 elements; the engine's powers are accurate to a few float
// units in the last place of the largest element, so 1e-5 on elements of order 1 is ample.
double Distance(const Matrix3& a, const Matrix3& b) {
  double worst = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) {
      const double d = std::fabs(double(a.m[r][c]) - b.m[r][c]);
      // NaN is tested first because std::max(worst, NaN) returns `worst` and would hide it.
      // INFINITY then stays the maximum to the end.
      worst = std::isnan(d) ? INFINITY : std::max(worst, d);
    }
  return worst;
}
constexpr double kTolerance = 1e-5;

Matrix3 Rotation(Point3 axis, double radians) {
  return RotAngleAxisMatrix(axis, static_cast<float>(radians));
}

Matrix3 Keyed(Matrix3 linear, Point3 translation) {
  linear.SetTrans(translation);
  return linear;
}

TEST(LinearTransform, SegmentRunsFromKeyToKey) {
  LinearTransform c(0);
  const Matrix3 m0 = Keyed(Rotation({0, 0, 1}, 0.5), {1, 2, 3});
  const Matrix3 m1 = Keyed(Rotation({1, 0, 0}, 1.2) * ScaleMatrix({2, 1, 1.5f}), {-4, 0, 2});
  c.SetKeyValue(0, m0);
  c.SetKeyValue(4800, m1);
  EXPECT_EQ(c.keys[0].duration, 1.0);
  EXPECT_LE(Distance(c.EvalSegment(0, 1e-9), m0), kTolerance);
  EXPECT_LE(Distance(c.EvalSegment(0, 1.0), m1), kTolerance);
}

TEST(LinearTransform, RotationStepTurnsAtConstantSpeed) {
  const Point3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, -2}};
  for (const Point3& axis : axes) {
    LinearTransform c(0);
    const Matrix3 m0 = Keyed(ScaleMatrix({1, 2, 3}), {5, 0, -1});
    const double angle = 2.5;  // below a half turn
    c.SetKeyValue(0, m0);
    // The turn is multiplied on the right of m0, so the step is a pure rotation. Over 9600 ticks,
    // or 2 seconds, u = 0.25 is 0.5 seconds and 0.625 radians.
    c.SetKeyValue(9600, m0 * Rotation(axis, angle));
    for (double u : {0.1, 0.25, 0.5, 0.9}) {
      const Matrix3 expected = m0 * Rotation(axis, u * angle);
      EXPECT_LE(Distance(c.EvalSegment(0, 2.0 * u), expected), 4 * kTolerance)
          << "axis " << axis.x << " " << axis.y << " " << axis.z << " u " << u;
    }
  }
}

TEST(LinearTransform, TwoKeysExtrapolateOnBothSides) {
  LinearTransform c(0);
  c.SetKeyValue(100, TransMatrix({1, 0, 0}));
  c.SetKeyValue(200, TransMatrix({2, 0, 0}));
  EXPECT_LE(Distance(c.EvalBeyondKeys(100, 200, 0), TransMatrix({0, 0, 0})), kTolerance);
  // 150 ticks past the last key at 1 unit per 100 ticks: 2 + 1.5 = 3.5.
  EXPECT_LE(Distance(c.EvalBeyondKeys(100, 200, 350), TransMatrix({3.5f, 0, 0})), kTolerance);
}

TEST(LinearTransform, ExtrapolationUsesTheEndSegments) {
  LinearTransform c(0);
  c.SetKeyValue(0, TransMatrix({0, 0, 0}));
  c.SetKeyValue(100, TransMatrix({1, 0, 0}));
  c.SetKeyValue(200, TransMatrix({1, 2, 0}));
  // The line through the outer keys would give (-0.5, -1, 0) here; the first segment gives (-1, 0,
  // 0).
  EXPECT_LE(Distance(c.EvalBeyondKeys(0, 200, -100), TransMatrix({-1, 0, 0})), kTolerance);
  EXPECT_LE(Distance(c.EvalBeyondKeys(0, 200, 300), TransMatrix({1, 4, 0})), kTolerance);
}

TEST(LinearTransform, ZeroLengthEndSegmentHoldsTheEndKey) {
  LinearTransform c(0);
  c.SetKeyValue(0, TransMatrix({1, 0, 0}));
  c.SetKeyValue(100, TransMatrix({2, 0, 0}));
  // Two keys at one time, as a drag leaves them until the keys are merged.
  MatrixKey twin(100, TransMatrix({3, 0, 0}));
  c.InsertKeyAt(2, twin);
  c.ComputeSegment(1);
  ASSERT_EQ(c.keys[1].duration, 0.0);
  // The later twin is held exactly. The last segment takes 0 seconds, so it has no speed to carry
  // on with.
  EXPECT_EQ(c.EvalBeyondKeys(0, 100, 150), TransMatrix({3, 0, 0}));
}

TEST(LinearTransform, UpdatesTouchOnlyTheSegmentsBesideTheKey) {
  LinearTransform c(0);
  for (TimeValue t : {0, 100, 200, 300}) c.SetKeyValue(t, TransMatrix({float(t), 0, 0}));
  // Matrix3(0) marks the entries, so one that still equals it was not recomputed.
  for (int i = 0; i < 4; ++i) c.segments[i] = Matrix3(0);
  c.keys[0].value = ScaleMatrix({2, 2, 2});
  c.UpdateSegmentsAt(0);
  EXPECT_NE(c.segments[0], Matrix3(0));
  EXPECT_EQ(c.segments[1], Matrix3(0));

  c.keys[3].value = ScaleMatrix({3, 3, 3});
  c.UpdateSegmentsAt(3);
  EXPECT_EQ(c.segments[1], Matrix3(0));
  EXPECT_NE(c.segments[2], Matrix3(0));
  EXPECT_EQ(c.segments[3], Matrix3(0)) << "the last key's entry is never computed";

  c.UpdateSegmentsAt(4);  // after a removal of the last key the index equals the count
  EXPECT_EQ(c.segments[3], Matrix3(0));
}

TEST(LinearTransform, AppendingAKeyComputesThePreviousLastSegment) {
  LinearTransform c(0);
  c.SetKeyValue(0, TransMatrix({1, 0, 0}));
  EXPECT_EQ(c.segments[0].flags, 0u) << "a new entry is the identity with flags 0";
  EXPECT_EQ(c.segments[0][0][0], 1.0f);
  c.SetKeyValue(2400, TransMatrix({2, 0, 0}));
  EXPECT_EQ(c.keys[0].duration, 0.5);
  // The entry is the whole step, 1 unit in half a second, not the speed of 2 units a second.
  EXPECT_LE(Distance(c.segments[0], TransMatrix({1, 0, 0})), kTolerance);
}

}  // namespace
