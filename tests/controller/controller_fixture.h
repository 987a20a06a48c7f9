#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "schemes/linear_transform.h"
#include "schemes/smooth_transform.h"

// Helpers shared by the controller tests.
namespace fixture {

inline Matrix3 Translation(float x, float y = 0, float z = 0) {
  return TransMatrix(Point3(x, y, z));
}

inline Matrix3 Scale(float s) {
  return ScaleMatrix(Point3(s, s, s));
}

inline Matrix3 RotationZ(double radians) {
  return RotAngleAxisMatrix(Point3(0, 0, 1), static_cast<float>(radians));
}

// Largest elementwise difference of the 12 elements.
inline double MaxDifference(const Matrix3& a, const Matrix3& b) {
  double worst = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) {
      const double d = std::fabs(double(a.m[r][c]) - double(b.m[r][c]));
      worst = std::isnan(d) ? INFINITY : std::max(worst, d);
    }
  return worst;
}

// Keys set straight into the table, with the cache emptied as a loaded scene would have it
// (inserting keys on its own leaves the cache as it was).
inline void AddKey(MatrixKeyControl& c, TimeValue t, const Matrix3& m) {
  c.SetKeyValue(t, m);
  c.cacheValidity = NEVER;
}

inline Matrix3 EvaluateAbsolute(Control& c, TimeValue t, Interval* validity = nullptr) {
  Matrix3 m(1);
  Interval valid = FOREVER;
  c.EvaluateAt(t, &m, valid, CTRL_ABSOLUTE);
  if (validity) *validity = valid;
  return m;
}

// A linear controller that counts how often its scheme evaluates a segment.
class CountingLinear : public LinearTransform {
 public:
  using LinearTransform::LinearTransform;
  Matrix3 EvalSegment(int segment, double seconds) override {
    ++segmentEvaluations;
    return LinearTransform::EvalSegment(segment, seconds);
  }
  int segmentEvaluations = 0;
};

}  // namespace fixture

#define EXPECT_MATRIX_NEAR(a, b, tolerance) EXPECT_LE(fixture::MaxDifference((a), (b)), (tolerance))
