#include "schemes/smooth_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/affine_power.h"
#include "engine/power_facade.h"
#include "schemes/linear_transform.h"
#include "schemes/smooth_test_keys.h"

namespace {

using smooth_test::Distance;
using smooth_test::Keyed;
using smooth_test::KeySet;
using smooth_test::Rotation;
using smooth_test::SeededKeys;
using smooth_test::SetKeys;

// Key elements are of order 1 to 3 (a float unit in the last place is up to 2.4e-7). A
// segment evaluation chains five powers, two inverses and six float products; the misses
// measured on these keys stay below 3e-7, and 1e-5 leaves room for less kind keys.
constexpr double kTolerance = 1e-5;

Matrix3 Pow(const Matrix3& m, double u) {
  SetPowerMode(0);
  return AffinePow(m, u);
}

TEST(SmoothTransform, PathMeetsEveryKeyAtBothEndsOfItsSegments) {
  for (int count = 2; count <= 6; ++count) {
    for (uint32_t seed : {11u, 12u, 13u}) {
      SmoothTransform c(0);
      const KeySet keys = SeededKeys(seed * 10 + count, count, 1.2);
      SetKeys(c, keys);
      for (int i = 0; i + 1 < count; ++i) {
        const double duration = c.keys[i].duration;
        EXPECT_LE(Distance(c.EvalSegment(i, 1e-9), keys[i].value), kTolerance)
            << "start of segment " << i << " of " << count << " keys, seed " << seed;
        EXPECT_LE(Distance(c.EvalSegment(i, duration), keys[i + 1].value), kTolerance)
            << "end of segment " << i << " of " << count << " keys, seed " << seed;
      }
    }
  }
}

TEST(SmoothTransform, TwoKeysMoveAtTheOneSidedRates) {
  SmoothTransform c(0);
  const Matrix3 m0 = Keyed(Rotation({0, 0, 1}, 0.5) * ScaleMatrix({1, 2, 1}), {1, 2, 3});
  const Matrix3 m1 = Keyed(Rotation({1, 0, 0}, 1.2), {-4, 0, 2});
  c.SetKeyValue(0, m0);
  c.SetKeyValue(7200, m1);
  const double d = 1.5;
  EXPECT_EQ(c.keys[0].duration, d);
  EXPECT_EQ(c.segments[0], Pow(Inverse(m0) * m1, 1.0 / d)) << "key 0 is even: right side";
  EXPECT_EQ(c.segments[1], Pow(m1 * Inverse(m0), 1.0 / d)) << "key 1 is odd: left side";
}

TEST(SmoothTransform, InteriorVelocitiesTakeTheCentralDifferenceOnTheirSide) {
  SmoothTransform c(0);
  const KeySet keys = SeededKeys(5, 4, 1.0);
  const double d = 0.75;
  for (int j = 0; j < 4; ++j) c.SetKeyValue(3600 * j, keys[j].value);
  const Matrix3& m0 = keys[0].value;
  const Matrix3& m1 = keys[1].value;
  const Matrix3& m2 = keys[2].value;
  const Matrix3& m3 = keys[3].value;
  const double e = 1.0 / (2 * d);
  EXPECT_EQ(c.segments[1], Pow(m2 * Inverse(m1), e) * Pow(m1 * Inverse(m0), e));
  EXPECT_EQ(c.segments[2], Pow(Inverse(m1) * m2, e) * Pow(Inverse(m2) * m3, e));
}

// A screw about z (turn and advance along the axis) commutes with itself, so with keys on a
// uniform screw every key velocity is the screw's rate per second, whatever the spacing, and
// the path inside a segment reduces to the screw at the blended time
//   t_i + k (sin phi - cos phi + 1) + q (T - 2k).
Matrix3 Screw(double seconds) {
  const double radiansPerSecond = 0.6, unitsPerSecond = 0.8;
  return Keyed(Rotation({0, 0, 1}, radiansPerSecond * seconds),
               {0, 0, static_cast<float>(unitsPerSecond * seconds)});
}

TEST(SmoothTransform, UniformScrewKeysGiveTheScrewRateAndBlendedTime) {
  const TimeValue times[] = {0, 2400, 9600, 12000, 21600};
  SmoothTransform c(0);
  for (TimeValue t : times) c.SetKeyValue(t, Screw(t / 4800.0));
  for (int i = 0; i < 5; ++i)
    EXPECT_LE(Distance(c.segments[i], Screw(1.0)), kTolerance) << "velocity of key " << i;

  const double pi = 3.141592653589793;
  for (int i = 0; i < 4; ++i) {
    const double ti = times[i] / 4800.0, T = c.keys[i].duration, k = 2 * T / pi;
    for (double fraction : {0.2, 0.5, 0.7}) {
      const double s = fraction * T, phi = pi * s / (2 * T);
      const double q = 0.5 - 0.5 * std::cos(pi * s / T);
      const double blended = ti + k * (std::sin(phi) - std::cos(phi) + 1) + q * (T - 2 * k);
      EXPECT_LE(Distance(c.EvalSegment(i, s), Screw(blended)), kTolerance)
          << "segment " << i << " at " << fraction;
    }
  }
}

// Beyond the keys the path continues from the end key at its one-sided rate; for the power
// path that is the end segment's own path carried on, which the linear scheme computes
// independently. Keys that do not commute make the side of each velocity matter.
TEST(SmoothTransform, BeyondTheKeysContinuesTheEndSegments) {
  for (int count = 2; count <= 4; ++count) {
    const KeySet keys = SeededKeys(40 + count, count, 0.8);
    SmoothTransform smooth(0);
    LinearTransform linear(0);
    SetKeys(smooth, keys);
    SetKeys(linear, keys);
    const TimeValue first = keys.front().time, last = keys.back().time;
    for (TimeValue t : {first - 2400, first - 200, last + 200, last + 2400}) {
      // A power beyond 1 magnifies the step's rounding (measured below 5e-7): 2e-5.
      EXPECT_LE(
          Distance(smooth.EvalBeyondKeys(first, last, t), linear.EvalBeyondKeys(first, last, t)),
          2e-5)
          << count << " keys, t " << t;
    }
  }
}

// Every entry is poisoned, one key is edited, and then exactly entries k-1 .. n-1 must hold
// what a controller freshly built from the final keys holds, the rest still the poison.
struct Edit {
  std::string name;
  int k;  // the index the base passes to UpdateSegmentsAt
  std::function<void(SmoothTransform&)> apply;
};

TEST(SmoothTransform, AnEditRecomputesFromThePreviousKeyToTheEnd) {
  const Matrix3 moved = Keyed(Rotation({0, 1, 0}, 0.7), {1, 1, 1});
  const Edit edits[] = {
      {"change key 0", 0, [&](SmoothTransform& c) { c.SetKeyValue(0, moved); }},
      {"change key 3", 3, [&](SmoothTransform& c) { c.SetKeyValue(c.keys[3].time, moved); }},
      {"change the last key", 5, [&](SmoothTransform& c) { c.SetKeyValue(c.keys[5].time, moved); }},
      {"insert at 3", 3, [&](SmoothTransform& c) { c.SetKeyValue(c.keys[2].time + 100, moved); }},
      {"insert before the first", 0, [&](SmoothTransform& c) { c.SetKeyValue(-4800, moved); }},
      {"append", 6, [&](SmoothTransform& c) { c.SetKeyValue(c.keys[5].time + 4800, moved); }},
      {"remove key 0", 0, [](SmoothTransform& c) { c.RemoveKeyAt(0); }},
      {"remove key 2", 2, [](SmoothTransform& c) { c.RemoveKeyAt(2); }},
      {"remove the last key", 5, [](SmoothTransform& c) { c.RemoveKeyAt(5); }},
  };
  const Matrix3 poison(0);
  for (const Edit& edit : edits) {
    SmoothTransform c(0);
    SetKeys(c, SeededKeys(77, 6, 1.0));
    for (Matrix3& entry : c.segments) entry = poison;
    edit.apply(c);

    SmoothTransform fresh(0);
    for (const MatrixKey& key : c.keys) fresh.SetKeyValue(key.time, key.value);
    ASSERT_EQ(c.segments.Count(), fresh.segments.Count()) << edit.name;
    for (int j = 0; j < c.segments.Count(); ++j) {
      if (j < edit.k - 1)
        EXPECT_EQ(c.segments[j], poison) << edit.name << ": entry " << j << " was recomputed";
      else
        EXPECT_EQ(c.segments[j], fresh.segments[j]) << edit.name << ": entry " << j;
    }
  }
}

TEST(SmoothTransform, RemovingTheLastKeyGivesTheNewLastKeyItsOneSidedRate) {
  SmoothTransform c(0);
  const KeySet keys = SeededKeys(3, 4, 1.0);
  SetKeys(c, keys);
  c.RemoveKeyAt(3);
  const double d0 = (keys[2].time - keys[1].time) / 4800.0;
  EXPECT_EQ(c.segments[2], Pow(Inverse(keys[1].value) * keys[2].value, 1.0 / d0))
      << "key 2 is even: the step with the inverse on the left";
}

TEST(SmoothTransform, ASingleKeyLeavesItsEntryAsInserted) {
  SmoothTransform c(0);
  c.SetKeyValue(100, Keyed(ScaleMatrix({2, 2, 2}), {1, 0, 0}));
  Matrix3 inserted(1);
  inserted.flags = 0;
  EXPECT_EQ(c.segments[0], inserted);
  c.ComputeSegment(0);
  EXPECT_EQ(c.segments[0], inserted);
}

// Keys sharing a time (a file that holds them, or a drag before the merge). Each layout is
// given as times; the values are distinct so that a zero-length step is not the identity.
struct SharedTimeLayout {
  std::string name;
  std::vector<TimeValue> times;
};

std::unique_ptr<SmoothTransform> WithKeysAt(const std::vector<TimeValue>& times) {
  auto c = std::make_unique<SmoothTransform>(0);
  const KeySet values = SeededKeys(21, static_cast<int>(times.size()), 1.0);
  for (size_t j = 0; j < times.size(); ++j)
    c->InsertKeyAt(static_cast<int>(j), MatrixKey(times[j], values[j].value));
  for (int j = 0; j < c->keys.Count(); ++j) c->ComputeSegment(j);
  return c;
}

TEST(SmoothTransform, KeysSharingATimeKeepEveryVelocityAndValueFinite) {
  const SharedTimeLayout layouts[] = {
      {"interior pair", {0, 4800, 4800, 9600}},
      {"leading pair", {0, 0, 4800, 9600}},
      {"trailing pair", {0, 4800, 9600, 9600}},
      {"two keys at one time", {0, 0}},
  };
  for (const SharedTimeLayout& layout : layouts) {
    const auto c = WithKeysAt(layout.times);
    const int count = c->keys.Count();
    for (int j = 0; j < count; ++j)
      EXPECT_TRUE(smooth_test::IsFinite(c->segments[j])) << layout.name << ": entry " << j;
    for (int i = 0; i + 1 < count; ++i) {
      const double duration = c->keys[i].duration;
      if (duration == 0.0) continue;  // never evaluated
      for (double fraction : {1e-9, 0.3, 0.7, 1.0})
        EXPECT_TRUE(smooth_test::IsFinite(c->EvalSegment(i, fraction * duration)))
            << layout.name << ": segment " << i << " at " << fraction;
      EXPECT_LE(Distance(c->EvalSegment(i, duration), c->keys[i + 1].value), kTolerance)
          << layout.name << ": segment " << i;
    }
    const TimeValue first = layout.times.front(), last = layout.times.back();
    for (TimeValue t : {first - 4800, last + 4800})
      EXPECT_TRUE(smooth_test::IsFinite(c->EvalBeyondKeys(first, last, t))) << layout.name;
  }
}

TEST(SmoothTransform, KeysBesideASharedTimeTakeTheRateOfTheirOtherSegment) {
  const auto c = WithKeysAt({0, 4800, 4800, 9600});
  const Matrix3& m0 = c->keys[0].value;
  const Matrix3& m1 = c->keys[1].value;
  const Matrix3& m2 = c->keys[2].value;
  const Matrix3& m3 = c->keys[3].value;
  EXPECT_EQ(c->segments[1], Pow(m1 * Inverse(m0), 1.0)) << "odd key 1: segment 0's rate";
  EXPECT_EQ(c->segments[2], Pow(Inverse(m2) * m3, 1.0)) << "even key 2: segment 2's rate";

  const auto pair = WithKeysAt({0, 0});
  EXPECT_EQ(pair->segments[0], Matrix3(1)) << "no segment with a length: the key holds still";
  EXPECT_EQ(pair->segments[1], Matrix3(1));
}

}  // namespace
