// Smooth Transform through fast turns: keys 1 to 3.1 rad apart about changing axes, with
// shears and scales. The carried keys then reach entries of 1e2-1e4 and the blend operand a
// condition number beyond what a float holds; such segments blend in double.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/affine_power.h"
#include "engine/power_facade.h"
#include "schemes/smooth_test_keys.h"
#include "schemes/smooth_transform.h"
#include "schemes/testing.h"

namespace {

using smooth_test::FromRows;
using smooth_test::Key;
using smooth_test::KeySet;
using smooth_test::Seeded;
using Path = SmoothTransform::BlendPath;

constexpr double kTicksPerSecond = 4800.0;

double Largest(const Matrix3& m) {
  double largest = 0.0;
  for (const auto& row : m.m)
    for (float x : row) largest = std::max(largest, std::fabs(double(x)));
  return largest;
}

// The segment's value at `ticks` after its start key, on the given path.
Matrix3 At(const SmoothTransform& c, Path path, int i, double ticks) {
  return SmoothTransformTesting::EvalSegmentOn(c, path, i, ticks / kTicksPerSecond);
}

// The one-sided limit at a key from three ticks beside it, by quadratic extrapolation, and
// its distance from the key relative to 1 + |key| (NaN counts as infinitely far).
double Miss(const Matrix3& f1, const Matrix3& f2, const Matrix3& f3, const Matrix3& key) {
  double worst = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) {
      const double limit = (3.0 * f1.m[r][c] - 3.0 * f2.m[r][c]) + f3.m[r][c];
      const double d = std::fabs(limit - key.m[r][c]);
      if (std::isnan(d)) return INFINITY;
      worst = std::max(worst, d);
    }
  return worst / (1.0 + Largest(key));
}

// Segment i's misses at its start key (from the right) and its end key (from the left).
struct SegmentMiss {
  double start, end;
};
SegmentMiss MissesOf(const SmoothTransform& c, Path path, int i) {
  const double length = c.keys[i].duration * kTicksPerSecond;
  auto at = [&](double ticks) { return At(c, path, i, ticks); };
  return {Miss(at(1), at(2), at(3), c.keys[i].value),
          Miss(at(length - 1), at(length - 2), at(length - 3), c.keys[i + 1].value)};
}

SmoothTransform::BlendPath DecidedPath(const SmoothTransform& c, int i) {
  return SmoothTransformTesting::SegmentBlendPath(c, i);
}

void Load(SmoothTransform& c, const KeySet& keys) {
  smooth_test::SetKeys(c, keys);
}

TEST(SmoothFastTurns, ReportedKeysAreMetFromBothSides) {
  const KeySet cases[] = {
      FromRows({{0,
                 {1.08f, 0.12f, 0.39f, -0.68f, 0.89f, -0.01f, -0.46f, 0.23f, 0.86f, 7.42f, 8.48f,
                  8.67f}},
                {5600,
                 {1.29f, -1.54f, 1.81f, 2.38f, 0.4f, -0.36f, -0.17f, 2.57f, 1.01f, -3.21f, 7.51f,
                  -0.31f}},
                {17440,
                 {0.86f, 1.33f, -0.99f, -0.22f, -1.48f, 0.3f, 0.18f, 2.32f, -1.0f, 3.32f, -2.82f,
                  8.49f}},
                {19680,
                 {1.94f, 0.02f, 0.66f, 0.04f, -0.52f, -0.1f, 0.64f, 0.43f, -1.91f, -4.92f, 6.74f,
                  8.08f}}}),
      // Three keys of a seeded tumble: the float blend missed key 1 by 0.57.
      FromRows(
          {{0,
            {0.380221456f, -0.173489988f, 0.637797952f, 0.763771176f, 0.734539032f, -0.685121596f,
             -0.856914461f, 1.25163245f, 0.851308703f, 3.28094625f, 2.84377265f, -6.73182201f}},
           {13600,
            {1.71410477f, 0.530745506f, -0.0198142882f, 0.21854353f, 0.000639868085f, 0.510595858f,
             0.565214157f, -1.83476281f, -0.250118703f, -4.82633066f, -4.44393206f, 3.02999806f}},
           {18880,
            {0.324039966f, -0.287328213f, 0.346614093f, 0.290139943f, 1.10818028f, 0.753575981f,
             -1.03807914f, -0.231586367f, 0.778496444f, -2.3359766f, -7.29483461f, -9.97047329f}}}),
  };
  for (const KeySet& keys : cases) {
    SmoothTransform c(0);
    Load(c, keys);
    for (int i = 0; i + 1 < int(keys.size()); ++i) {
      const SegmentMiss miss = MissesOf(c, DecidedPath(c, i), i);
      EXPECT_LE(miss.start, 1e-4) << "segment " << i << " at its start";
      EXPECT_LE(miss.end, 1e-4) << "segment " << i << " at its end";
    }
    // The float blend once missed these keys by more than 1e-2: the velocities' powers near
    // half turns bent the carried keys. Now that half turns stay rigid it meets them too.
    double floatMiss = 0.0;
    for (int i = 0; i + 1 < int(keys.size()); ++i) {
      const SegmentMiss miss = MissesOf(c, Path::kFloat, i);
      floatMiss = std::max({floatMiss, miss.start, miss.end});
    }
    EXPECT_LE(floatMiss, 1e-4);
  }
}

// Key sets as a spinning or tumbling object gets them: each key turned 1 to 3.1 rad from
// the last about a new axis, with scales 0.5 to 2, shears up to 0.5 and translations up to
// 10, keyed 10 to 100 frames apart at 30 frames a second.
KeySet FastTurns(uint32_t seed) {
  Seeded rng(seed);
  const int count = 4 + int(rng.Uniform(0, 5));
  KeySet keys;
  Matrix3 orientation(1);
  TimeValue t = 0;
  for (int j = 0; j < count; ++j) {
    const Point3 axis{rng.UniformF(-1, 1), rng.UniformF(-1, 1), rng.UniformF(-1, 1)};
    orientation = orientation * RotAngleAxisMatrix(axis, rng.UniformF(1.0, 3.1));
    const Matrix3 scale =
        ScaleMatrix({rng.UniformF(0.5, 2), rng.UniformF(0.5, 2), rng.UniformF(0.5, 2)});
    const Matrix3 shear = smooth_test::Shear(rng.UniformF(-0.5, 0.5), rng.UniformF(-0.5, 0.5));
    const Point3 offset{rng.UniformF(-10, 10), rng.UniformF(-10, 10), rng.UniformF(-10, 10)};
    keys.push_back({t, smooth_test::Keyed(shear * scale * orientation, offset)});
    t += 160 * TimeValue(10 + rng.Uniform(0, 91));
  }
  return keys;
}

TEST(SmoothFastTurns, SeededKeySetsMeetTheirKeys) {
  int segments = 0, above1e4 = 0, above1e2 = 0;
  double worst = 0.0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SmoothTransform c(0);
    Load(c, FastTurns(seed));
    for (int i = 0; i + 1 < c.keys.Count(); ++i) {
      const SegmentMiss miss = MissesOf(c, DecidedPath(c, i), i);
      const double m = std::max(miss.start, miss.end);
      ++segments;
      above1e4 += m > 1e-4;
      above1e2 += m > 1e-2;
      worst = std::max(worst, m);
    }
  }
  EXPECT_LE(above1e4, segments / 500) << "of " << segments << " segments; worst " << worst;
  EXPECT_EQ(above1e2, 0) << "worst " << worst;
}

// The float blend written out from its formula, as the controller computed every segment
// before the double path.
Matrix3 FloatBlendAsWritten(const SmoothTransform& c, int i, double s) {
  SetPowerMode(0);
  const double duration = c.keys[i].duration;
  const double w = 3.141592653589793 / duration, h = w * 0.5, k = 1.0 / h;
  const Matrix3 &Vi = c.segments[i], &Vj = c.segments[i + 1];
  const Matrix3 &Mi = c.keys[i].value, &Mj = c.keys[i + 1].value;
  const Matrix3 Fs = AffinePow(Vi, k * std::sin(h * s));
  const Matrix3 Fe = AffinePow(Vj, -(k * std::cos(h * s)));
  const double q = 0.5 - std::cos(w * s) * 0.5;
  const Matrix3 carry =
      HasNegativeRealEigenvalue(Vj) ? Inverse(AffinePow(Vj, -k)) : AffinePow(Vj, k);
  const Matrix3 back = Inverse(AffinePow(Vi, k));
  if (i % 2 == 1) {
    const Matrix3 Ks = Mi * carry, Ke = back * Mj;
    return (Fs * (AffinePow(Ke * Inverse(Ks), q) * Ks)) * Fe;
  }
  const Matrix3 Ks = carry * Mi, Ke = Mj * back;
  return (Fe * (Ks * AffinePow(Inverse(Ks) * Ke, q))) * Fs;
}

bool SameBits(const Matrix3& a, const Matrix3& b) {
  return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

TEST(SmoothFastTurns, SegmentsThatStayInFloatKeepEveryBit) {
  int floatSegments = 0, doubleSegments = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SmoothTransform c(0);
    Load(c, FastTurns(seed));
    for (int i = 0; i + 1 < c.keys.Count(); ++i) {
      const Path path = DecidedPath(c, i);
      if (path != Path::kFloat) {
        ++doubleSegments;
        continue;
      }
      ++floatSegments;
      const double duration = c.keys[i].duration;
      for (double f : {0.1, 0.37, 0.5, 0.9})
        ASSERT_TRUE(
            SameBits(c.EvalSegment(i, f * duration), FloatBlendAsWritten(c, i, f * duration)))
            << "seed " << seed << ", segment " << i << " at " << f;
    }
  }
  EXPECT_GT(floatSegments, 0);
  EXPECT_GT(doubleSegments, 0);
}

}  // namespace
