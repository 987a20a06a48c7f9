#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "controller/matrix_key_control.h"
#include "hostapi/matrix3.h"

// Key sets and comparisons shared by the scheme tests.
namespace smooth_test {

// Largest elementwise difference of the 12 elements; a NaN anywhere counts as infinitely far.
inline double Distance(const Matrix3& a, const Matrix3& b) {
  double worst = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) {
      const double d = std::fabs(double(a.m[r][c]) - double(b.m[r][c]));
      if (std::isnan(d)) return INFINITY;
      worst = std::max(worst, d);
    }
  return worst;
}

inline bool IsFinite(const Matrix3& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (!std::isfinite(m.m[r][c])) return false;
  return true;
}

inline Matrix3 Rotation(Point3 axis, double radians) {
  return RotAngleAxisMatrix(axis, static_cast<float>(radians));
}

inline Matrix3 Keyed(Matrix3 linear, Point3 translation) {
  linear.SetTrans(translation);
  return linear;
}

inline Matrix3 Shear(float xy, float yz) {
  Matrix3 m(1);
  m.m[1][0] = xy;
  m.m[2][1] = yz;
  m.flags = 0;
  return m;
}

struct Key {
  TimeValue time;
  Matrix3 value;
};
using KeySet = std::vector<Key>;

// Keys from (time, 12 floats in row order) rows; flags 0.
inline KeySet FromRows(const std::vector<std::pair<TimeValue, std::vector<float>>>& rows) {
  KeySet keys;
  for (const auto& [t, e] : rows) {
    Matrix3 m;
    for (int k = 0; k < 12; ++k) m.m[k / 3][k % 3] = e[k];
    m.flags = 0;
    keys.push_back({t, m});
  }
  return keys;
}

// Setting keys straight into the table leaves the cache as it was; empty it, as a loaded
// scene would have it.
inline void SetKeys(MatrixKeyControl& c, const KeySet& keys) {
  for (const Key& k : keys) c.SetKeyValue(k.time, k.value);
  c.cacheValidity = NEVER;
}

// A reproducible stream of doubles in [lo, hi): mt19937's output is fixed by the standard,
// the standard distributions' mapping is not.
class Seeded {
 public:
  explicit Seeded(uint32_t seed) : engine_(seed) {}
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (engine_() / 4294967296.0); }
  float UniformF(double lo, double hi) { return static_cast<float>(Uniform(lo, hi)); }

 private:
  std::mt19937 engine_;
};

// `count` keys of moderate motion (turns below `maxTurn` radians, scales 0.7-1.4, shears up
// to 0.3, translations up to 2) spaced 0.5 to 2 seconds apart. A key whose `mirrored`
// predicate holds has its z scale negated.
template <class Mirrored>
KeySet SeededKeys(uint32_t seed, int count, double maxTurn, Mirrored mirrored) {
  Seeded rng(seed);
  KeySet keys;
  TimeValue t = 0;
  for (int j = 0; j < count; ++j) {
    const Point3 axis{rng.UniformF(-1, 1), rng.UniformF(-1, 1), rng.UniformF(0.2, 1)};
    const Matrix3 turn = Rotation(axis, rng.Uniform(-maxTurn, maxTurn));
    const float zSign = mirrored(j) ? -1.0f : 1.0f;
    const Matrix3 scale = ScaleMatrix(
        {rng.UniformF(0.7, 1.4), rng.UniformF(0.7, 1.4), zSign * rng.UniformF(0.7, 1.4)});
    const Matrix3 shear = Shear(rng.UniformF(-0.3, 0.3), rng.UniformF(-0.3, 0.3));
    const Point3 offset{rng.UniformF(-2, 2), rng.UniformF(-2, 2), rng.UniformF(-2, 2)};
    keys.push_back({t, Keyed(turn * scale * shear, offset)});
    t += static_cast<TimeValue>(rng.Uniform(2400, 9600));
  }
  return keys;
}

inline KeySet SeededKeys(uint32_t seed, int count, double maxTurn) {
  return SeededKeys(seed, count, maxTurn, [](int) { return false; });
}

// The value the host reads at t.
inline Matrix3 EvaluateAbsolute(Control& c, TimeValue t) {
  Matrix3 m(1);
  Interval valid = FOREVER;
  c.EvaluateAt(t, &m, valid, CTRL_ABSOLUTE);
  return m;
}

}  // namespace smooth_test
