#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/affine_power.h"
#include "engine/power_facade.h"
#include "schemes/linear_transform.h"
#include "schemes/smooth_test_keys.h"
#include "schemes/smooth_transform.h"

namespace {

using smooth_test::EvaluateAbsolute;
using smooth_test::KeySet;
using smooth_test::Seeded;

// One tick, the finest step the host asks for.
constexpr double kStep = 1.0 / 4800.0;
// The two one-sided slopes of a smooth path differ by about kStep * |P''| plus two float
// roundings of the values over kStep (2 * 2.4e-7 / kStep, about 2.3e-3): measured below 5e-3
// on these keys, while the linear scheme's kinks on them all exceed 0.8.
constexpr double kSlopeTolerance = 2e-2;

struct KeyFamily {
  std::string name;
  KeySet keys;
};

KeySet Rotations(uint32_t seed) {
  Seeded rng(seed);
  KeySet keys;
  for (int j = 0; j < 6; ++j) {
    const Point3 axis{rng.UniformF(-1, 1), rng.UniformF(-1, 1), rng.UniformF(0.2, 1)};
    keys.push_back({TimeValue(4800 * j), smooth_test::Rotation(axis, rng.Uniform(-1.5, 1.5))});
  }
  return keys;
}

KeySet Scales(uint32_t seed) {
  Seeded rng(seed);
  KeySet keys;
  TimeValue t = 0;
  for (int j = 0; j < 6; ++j) {
    keys.push_back(
        {t, ScaleMatrix({rng.UniformF(0.5, 2), rng.UniformF(0.5, 2), rng.UniformF(0.5, 2)})});
    t += static_cast<TimeValue>(rng.Uniform(2400, 9600));
  }
  return keys;
}

std::vector<KeyFamily> Families() {
  return {{"rotations", Rotations(1)},
          {"scales", Scales(2)},
          {"mixed with shears, seed 3", smooth_test::SeededKeys(3, 6, 1.5)},
          {"mixed with shears, seed 4", smooth_test::SeededKeys(4, 6, 1.5)},
          {"mixed with shears, seed 5", smooth_test::SeededKeys(5, 5, 1.5)}};
}

// Largest elementwise difference of the one-sided slopes of the host's value at key i.
double SlopeJumpAtKey(Control& c, TimeValue t) {
  const Matrix3 before = EvaluateAbsolute(c, t - 1);
  const Matrix3 at = EvaluateAbsolute(c, t);
  const Matrix3 after = EvaluateAbsolute(c, t + 1);
  double worst = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 3; ++col) {
      const double incoming = (double(at.m[r][col]) - before.m[r][col]) / kStep;
      const double outgoing = (double(after.m[r][col]) - at.m[r][col]) / kStep;
      worst = std::max(worst, std::fabs(outgoing - incoming));
    }
  return worst;
}

TEST(SmoothPath, SlopeIsContinuousAtEveryInteriorKey) {
  for (const KeyFamily& family : Families()) {
    SmoothTransform c(0);
    smooth_test::SetKeys(c, family.keys);
    for (size_t i = 1; i + 1 < family.keys.size(); ++i)
      EXPECT_LE(SlopeJumpAtKey(c, family.keys[i].time), kSlopeTolerance)
          << family.name << ", key " << i;
  }
}

// The same measure sees the linear scheme's kinks, so a smooth result above is not the
// measure failing to see anything.
TEST(SmoothPath, LinearTransformShowsItsKinksUnderTheSameMeasure) {
  for (const KeyFamily& family : Families()) {
    LinearTransform c(0);
    smooth_test::SetKeys(c, family.keys);
    for (size_t i = 1; i + 1 < family.keys.size(); ++i)
      EXPECT_GT(SlopeJumpAtKey(c, family.keys[i].time), 10 * kSlopeTolerance)
          << family.name << ", key " << i;
  }
}

// On both sides of key i the path moves as M_i carried by V_i on the side its parity gives,
// so a tick away it lies within kStep^2 * |P''| of that motion: the slope difference, times
// kStep, is inside kSlopeTolerance * kStep.
TEST(SmoothPath, BothSidesOfAKeyMoveWithThatKeysVelocity) {
  for (const KeyFamily& family : Families()) {
    SmoothTransform c(0);
    smooth_test::SetKeys(c, family.keys);
    for (int i = 0; i < c.keys.Count(); ++i) {
      const Matrix3& key = c.keys[i].value;
      for (int side : {-1, 1}) {
        if ((i == 0 && side < 0) || (i + 1 == c.keys.Count() && side > 0)) continue;
        SetPowerMode(0);
        const Matrix3 motion = AffinePow(c.segments[i], side * kStep);
        const Matrix3 expected = i % 2 == 1 ? motion * key : key * motion;
        const Matrix3 actual = EvaluateAbsolute(c, c.keys[i].time + side);
        EXPECT_LE(smooth_test::Distance(actual, expected), kSlopeTolerance * kStep)
            << family.name << ", key " << i << ", side " << side;
      }
    }
  }
}

}  // namespace
