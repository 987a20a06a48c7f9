// Keys that share one rotation and differ only in translation, as a camera dolly has: the
// path is the straight line between the translations at constant orientation. The relative
// matrix of two such keys is the identity up to float rounding, the engine's hardest input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "hostapi/control.h"
#include "schemes/linear_transform.h"
#include "schemes/smooth_transform.h"

namespace {

// The straight line and the key's own linear part hold within this at every tick: a few
// float units of translations of order 1, far below a pixel of a 10-unit scene at 1080p.
constexpr double kLineTolerance = 1e-5;

Matrix3 Rotated(const Point3& translation) {
  Matrix3 m;
  const float rows[3][3] = {{0.754219234f, 0.655027926f, -0.0457357988f},
                            {-0.617095828f, 0.683294177f, -0.39025867f},
                            {-0.224379331f, 0.322563976f, 0.919568598f}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = rows[r][c];
  m.SetTrans(translation);
  m.flags = 0;
  return m;
}

Point3 Along(const Point3& start, const Point3& step, int k) {
  return Point3(start.x + step.x * float(k), start.y + step.y * float(k),
                start.z + step.z * float(k));
}

// Inserting keys leaves the cache as it was; a loaded scene starts with it empty.
void AddKey(MatrixKeyControl& c, TimeValue t, const Matrix3& m) {
  c.SetKeyValue(t, m);
  c.cacheValidity = NEVER;
}

Matrix3 At(MatrixKeyControl& c, TimeValue t) {
  Matrix3 m(1);
  Interval valid = FOREVER;
  c.EvaluateAt(t, &m, valid, CTRL_ABSOLUTE);
  return m;
}

// Largest distance from the key's linear part, and the distance of the translation from the
// line through the two translations.
double OffTheLine(const Matrix3& m, const Matrix3& from, const Matrix3& to) {
  double worst = 0.0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      worst = std::max(worst, std::fabs(double(m.m[r][c]) - from.m[r][c]));
  double d[3], p[3], dd = 0.0, pd = 0.0;
  for (int c = 0; c < 3; ++c) {
    d[c] = double(to.m[3][c]) - from.m[3][c];
    p[c] = double(m.m[3][c]) - from.m[3][c];
    dd += d[c] * d[c];
    pd += p[c] * d[c];
  }
  for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(p[c] - (pd / dd) * d[c]));
  return std::isnan(worst) ? INFINITY : worst;
}

// Largest distance of the translation from the point at fraction s of the way.
double OffThePace(const Matrix3& m, const Matrix3& from, const Matrix3& to, double s) {
  double worst = 0.0;
  for (int c = 0; c < 3; ++c)
    worst = std::max(
        worst, std::fabs(m.m[3][c] - (from.m[3][c] + s * (double(to.m[3][c]) - from.m[3][c]))));
  return std::isnan(worst) ? INFINITY : worst;
}

TEST(PureMove, LinearTransformFollowsTheStraightLine) {
  LinearTransform c(0);
  const Matrix3 from = Rotated({-2.42723036f, -1.0280174f, 1.4157815f});
  const Matrix3 to = Rotated({-1.95328546f, 0.897503555f, 1.28019154f});
  AddKey(c, 0, from);
  AddKey(c, 1600, to);
  // A linear move also keeps a constant pace.
  for (TimeValue t = 0; t <= 1600; t += 10) {
    const Matrix3 m = At(c, t);
    ASSERT_LE(OffTheLine(m, from, to), kLineTolerance) << "tick " << t;
    ASSERT_LE(OffThePace(m, from, to, t / 1600.0), kLineTolerance) << "tick " << t;
  }
}

TEST(PureMove, SeededMovesOfBothClassesStayOnTheLine) {
  // Keys along a line: both classes keep to it (the smooth one at a pace of its own).
  std::mt19937_64 rng(915);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (int n = 0; n < 40; ++n) {
    const Point3 start(float(3 * uniform(rng)), float(3 * uniform(rng)), float(3 * uniform(rng)));
    const Point3 step(float(uniform(rng)), float(uniform(rng)), float(uniform(rng)));
    std::unique_ptr<MatrixKeyControl> c;
    if (n % 2 == 0)
      c = std::make_unique<LinearTransform>(0);
    else
      c = std::make_unique<SmoothTransform>(0);
    const int keys = n % 2 == 0 ? 2 : 4;
    // The smooth moves also pan by 1e-7 rad per key, below what a float rotation can hold.
    for (int k = 0; k < keys; ++k) {
      Matrix3 key = Rotated(Along(start, step, k));
      if (n % 2 == 1) key = RotAngleAxisMatrix(Point3(0, 0, 1), float(1e-7 * k)) * key;
      AddKey(*c, k * 1600, key);
    }
    const Matrix3 from = Rotated(start);
    const Matrix3 to = Rotated(Along(start, step, keys - 1));
    const TimeValue end = (keys - 1) * 1600;
    for (TimeValue t = 0; t <= end; t += 40)
      ASSERT_LE(OffTheLine(At(*c, t), from, to), kLineTolerance)
          << (n % 2 == 0 ? "linear" : "smooth") << " move " << n << ", tick " << t;
  }
}

}  // namespace
