// An object tilted out of the world's axes and keyed to turn half way round about its own z
// axis: at every tick it must stay rigid, and its own z axis and its position stay where
// the keys hold them. The relative step of such keys is a float-rounded half turn about an
// oblique axis, the engine's hardest negative pair.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "schemes/linear_transform.h"
#include "schemes/smooth_test_keys.h"
#include "schemes/smooth_transform.h"

namespace {

using smooth_test::KeySet;

// A few float units of entries of order 1.
constexpr double kTolerance = 1e-5;
constexpr TimeValue kSecond = TICKS_PER_SECOND;

// Tilted 30 degrees about x, placed away from the origin, and turned by `turn` about its own
// z axis first (the row-vector product applies the left factor first).
Matrix3 TiltedTurnedBy(double turn) {
  const Matrix3 tilt = smooth_test::Rotation({1, 0, 0}, std::numbers::pi / 6);
  return smooth_test::Keyed(smooth_test::Rotation({0, 0, 1}, turn) * tilt, {1.5f, -2.0f, 0.5f});
}

// The largest entry of L^T L - I for the linear part L.
double RigidityError(const Matrix3& m) {
  double worst = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double dot = 0.0;
      for (int k = 0; k < 3; ++k) dot += double(m.m[k][i]) * m.m[k][j];
      worst = std::max(worst, std::fabs(dot - (i == j ? 1.0 : 0.0)));
    }
  return std::isnan(worst) ? INFINITY : worst;
}

// How far the object's own z axis (row 2) and its position (row 3) are from the key's.
double AxisAndPlaceMoved(const Matrix3& m, const Matrix3& key) {
  double worst = 0.0;
  for (int r = 2; r < 4; ++r)
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(double(m.m[r][c]) - key.m[r][c]));
  return std::isnan(worst) ? INFINITY : worst;
}

struct Worst {
  double rigidity = 0.0, moved = 0.0;
  TimeValue rigidityAt = 0;
};

Worst EveryTick(MatrixKeyControl& c, const KeySet& keys) {
  Worst w;
  for (TimeValue t = keys.front().time; t <= keys.back().time; ++t) {
    const Matrix3 m = smooth_test::EvaluateAbsolute(c, t);
    const double rigidity = RigidityError(m);
    if (!(rigidity <= w.rigidity)) {
      w.rigidity = rigidity;
      w.rigidityAt = t;
    }
    w.moved = std::max(w.moved, AxisAndPlaceMoved(m, keys.front().value));
  }
  return w;
}

TEST(HalfTurn, LinearTransformTurnsATiltedObjectRigidlyAboutItsOwnAxis) {
  const KeySet keys = {{0, TiltedTurnedBy(0.0)}, {kSecond, TiltedTurnedBy(std::numbers::pi)}};
  LinearTransform c(0);
  smooth_test::SetKeys(c, keys);
  const Worst w = EveryTick(c, keys);
  EXPECT_LE(w.rigidity, kTolerance) << "at tick " << w.rigidityAt;
  EXPECT_LE(w.moved, kTolerance);
}

// The half turn is the middle segment, between quarter turns the same way round.
TEST(HalfTurn, SmoothTransformTurnsATiltedObjectRigidlyAboutItsOwnAxis) {
  const double pi = std::numbers::pi;
  const KeySet keys = {{0, TiltedTurnedBy(-pi / 2)},
                       {kSecond, TiltedTurnedBy(0.0)},
                       {2 * kSecond, TiltedTurnedBy(pi)},
                       {3 * kSecond, TiltedTurnedBy(1.5 * pi)}};
  SmoothTransform c(0);
  smooth_test::SetKeys(c, keys);
  const Worst w = EveryTick(c, keys);
  EXPECT_LE(w.rigidity, kTolerance) << "at tick " << w.rigidityAt;
  EXPECT_LE(w.moved, kTolerance);
}

}  // namespace
