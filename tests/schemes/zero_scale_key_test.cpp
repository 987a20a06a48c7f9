#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "schemes/linear_transform.h"
#include "schemes/smooth_test_keys.h"
#include "schemes/smooth_transform.h"

// Keys whose linear part is singular: a zero scale on one axis or on all three, or a scale so
// small that the key's inverse overflows. No power path leaves or reaches such a key, so the
// segments at it blend their keys entrywise, in both classes.

namespace {

using smooth_test::Distance;
using smooth_test::KeySet;

struct Case {
  const char* name;
  KeySet keys;
  std::vector<int> flattened;  // the keys made singular

  bool Flat(int key) const {
    return std::find(flattened.begin(), flattened.end(), key) != flattened.end();
  }
  bool Touches(int segment) const { return Flat(segment) || Flat(segment + 1); }
};

// Seeded keys with the listed keys scaled along their own axes; row 2 is always the one
// flattened.
Case Flattened(const char* name, uint32_t seed, int count, std::initializer_list<int> which,
               Point3 scale) {
  KeySet keys = smooth_test::SeededKeys(seed, count, 1.2);
  for (int j : which) keys[size_t(j)].value = ScaleMatrix(scale) * keys[size_t(j)].value;
  return {name, keys, which};
}

std::vector<Case> Cases() {
  return {
      Flattened("into a zero scale", 41, 3, {2}, {1, 1, 0}),
      Flattened("out of a zero scale", 42, 3, {0}, {1, 1, 0}),
      Flattened("between two zero scales", 43, 4, {1, 2}, {1, 1, 0}),
      Flattened("a point in the middle", 44, 6, {3}, {0, 0, 0}),
      Flattened("an inverse that overflows", 45, 5, {2}, {1, 1, 1e-39f}),
  };
}

std::unique_ptr<MatrixKeyControl> Make(bool smooth, const KeySet& keys) {
  std::unique_ptr<MatrixKeyControl> c;
  if (smooth)
    c = std::make_unique<SmoothTransform>(0);
  else
    c = std::make_unique<LinearTransform>(0);
  smooth_test::SetKeys(*c, keys);
  return c;
}

const char* ClassOf(bool smooth) {
  return smooth ? "Smooth" : "Linear";
}

double RowLength(const Matrix3& m, int row) {
  const double x = m.m[row][0], y = m.m[row][1], z = m.m[row][2];
  return std::sqrt(x * x + y * y + z * z);
}

// Sampled every 16 ticks (keys lie 2400 to 9600 ticks apart, their elements within 3 of
// each other), a path of these keys moves at most 0.018 between samples (measured); a pop
// to a flat pose moves by the length of the flattened row, 0.7 or more.
constexpr TimeValue kSampleTicks = 16;
constexpr double kLargestJump = 0.03;
constexpr TimeValue kBeyond = 3000;

// Sampled through the host's evaluation from well before the first key to well after the
// last, continuing beyond the keys with the linear out-of-range type.
TEST(ZeroScaleKey, PathsAreFiniteContinuousAndMeetTheKeys) {
  for (const Case& k : Cases()) {
    for (bool smooth : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + ", " + ClassOf(smooth));
      const auto c = Make(smooth, k.keys);
      c->SetORT(ORT_LINEAR, ORT_BEFORE);
      c->SetORT(ORT_LINEAR, ORT_AFTER);
      const TimeValue first = k.keys.front().time, last = k.keys.back().time;
      Matrix3 previous = smooth_test::EvaluateAbsolute(*c, first - kBeyond);
      for (TimeValue t = first - kBeyond + kSampleTicks; t <= last + kBeyond; t += kSampleTicks) {
        const Matrix3 m = smooth_test::EvaluateAbsolute(*c, t);
        ASSERT_TRUE(smooth_test::IsFinite(m)) << "at " << t;
        ASSERT_LE(Distance(m, previous), kLargestJump)
            << "from " << t - kSampleTicks << " to " << t;
        previous = m;
      }

      for (int i = 0; i + 1 < c->keys.Count(); ++i) {
        const double duration = c->keys[i].duration;
        const Matrix3 start = c->EvalSegment(i, 0.0), end = c->EvalSegment(i, duration);
        // The entrywise blend meets its keys exactly; a power path to float rounding.
        const double miss = k.Touches(i) ? 0.0 : 1e-5;
        EXPECT_LE(Distance(start, k.keys[size_t(i)].value), miss) << "segment " << i;
        EXPECT_LE(Distance(end, k.keys[size_t(i + 1)].value), miss) << "segment " << i;
      }
      // An end segment at a singular key has nothing to continue along: the end key holds.
      if (k.Touches(0)) {
        EXPECT_EQ(smooth_test::EvaluateAbsolute(*c, first - kBeyond), k.keys.front().value);
      }
      if (k.Touches(c->keys.Count() - 2)) {
        EXPECT_EQ(smooth_test::EvaluateAbsolute(*c, last + kBeyond), k.keys.back().value);
      }
    }
  }
}

// In a segment from or to a flat key the flattened axis grows or shrinks steadily, and both
// classes take the same entrywise path there, bit for bit.
TEST(ZeroScaleKey, BothClassesGrowTheFlattenedAxisSteadily) {
  for (const Case& k : Cases()) {
    SCOPED_TRACE(k.name);
    const auto linear = Make(false, k.keys), smooth = Make(true, k.keys);
    for (int i = 0; i + 1 < linear->keys.Count(); ++i) {
      if (!k.Touches(i)) continue;
      const double duration = linear->keys[i].duration;
      const bool growing =
          RowLength(k.keys[size_t(i + 1)].value, 2) > RowLength(k.keys[size_t(i)].value, 2);
      double previous = RowLength(k.keys[size_t(i)].value, 2);
      for (int step = 1; step <= 100; ++step) {
        const double s = duration * (step / 100.0);
        const Matrix3 m = linear->EvalSegment(i, s);
        ASSERT_EQ(m, smooth->EvalSegment(i, s)) << "segment " << i << " at " << s;
        const double length = RowLength(m, 2);
        EXPECT_TRUE(growing ? length >= previous : length <= previous)
            << "segment " << i << " at " << s << ": " << previous << " then " << length;
        previous = length;
      }
    }
  }
}

// Segments that do not touch the flat key keep the values of the same keys left unflattened,
// bit for bit: in Linear Transform every such segment, in Smooth Transform those whose
// velocities do not reach the flat key (segment i's come from keys i-1 .. i+2).
TEST(ZeroScaleKey, OtherSegmentsKeepTheirValues) {
  const int flat = 4;
  const Case k = Flattened("", 46, 7, {flat}, {1, 1, 0});
  const KeySet plain = smooth_test::SeededKeys(46, 7, 1.2);
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(ClassOf(smooth));
    const auto c = Make(smooth, k.keys), unflattened = Make(smooth, plain);
    int compared = 0;
    for (int i = 0; i + 1 < c->keys.Count(); ++i) {
      const bool reaches = smooth ? i - 1 <= flat && flat <= i + 2 : k.Touches(i);
      if (reaches) continue;
      ++compared;
      for (double fraction : {0.1, 0.5, 0.9}) {
        const double s = fraction * c->keys[i].duration;
        EXPECT_EQ(c->EvalSegment(i, s), unflattened->EvalSegment(i, s)) << "segment " << i;
      }
    }
    EXPECT_EQ(compared, smooth ? 2 : 4);
  }
}

}  // namespace
