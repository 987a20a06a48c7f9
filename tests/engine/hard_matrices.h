#pragma once

// A shared table of hard Matrix3 inputs for the engine's tests: axis rotations at many angles,
// half turns, mirrors, shears, Jordan blocks, singular and degenerate matrices, and NaN and
// infinite entries. Each entry names the case; the values are exactly the floats listed.

#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/affine64.h"
#include "hostapi/matrix3.h"

namespace hard {

// An Affine64 from its doubles in row order (rows 0-2 the linear part, row 3 the
// translation); entries not given stay as Affine64 starts them.
inline Affine64 Doubles(std::initializer_list<double> e) {
  Affine64 a;
  int k = 0;
  for (double x : e) {
    a.m[k / 3][k % 3] = x;
    ++k;
  }
  return a;
}

// A Matrix3 from its 12 floats in row order (rows 0-2 the linear part, row 3 the
// translation); the flags word is 0.
inline Matrix3 Make(const float (&v)[12]) {
  Matrix3 m;
  for (int i = 0; i < 12; ++i) m.m[i / 3][i % 3] = v[i];
  m.flags = 0;
  return m;
}

inline Matrix3 WithTranslation(Matrix3 m, float x, float y, float z) {
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// The rotation by `degrees` about coordinate axis 0, 1 or 2, built in double and rounded to
// float once per entry (the host's right-handed sense: about z, x turns towards y).
inline Matrix3 AxisRotation(int axis, double degrees) {
  const double t = degrees * (3.14159265358979323846 / 180.0);
  const float c = static_cast<float>(std::cos(t));
  const float s = static_cast<float>(std::sin(t));
  const int i = (axis + 1) % 3;
  const int j = (axis + 2) % 3;
  Matrix3 m(1);
  m.flags = 0;
  m.m[i][i] = c;
  m.m[i][j] = s;
  m.m[j][i] = -s;
  m.m[j][j] = c;
  return m;
}

struct Case {
  std::string name;
  Matrix3 m;
};

inline std::vector<Case> Table() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<Case> t;
  t.push_back({"identity", Make({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"translation 1 2 3", Make({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3})});
  t.push_back({"tiny translation 5e-7", Make({1, 0, 0, 0, 1, 0, 0, 0, 1, 5e-7f, 0, 0})});
  t.push_back({"uniform scale 2", Make({2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0})});
  t.push_back({"uniform scale 4 with translation", Make({4, 0, 0, 0, 4, 0, 0, 0, 4, 1, -2, 3})});
  t.push_back({"diag 1 2 3", Make({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0})});
  t.push_back({"diag 1 2 2", Make({1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0})});
  t.push_back({"singular diag 1 1 0", Make({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})});
  t.push_back({"zero linear part", Make({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3})});
  t.push_back({"zero matrix", Make({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})});
  t.push_back({"quarter turn z", Make({0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"half turn z", Make({-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"half turn z translated", Make({-1, 0, 0, 0, -1, 0, 0, 0, 1, 2, 0, 0})});
  t.push_back({"half turn x", Make({1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0})});
  t.push_back({"point reflection", Make({-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0})});
  t.push_back({"mirror x", Make({-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"shear xy", Make({1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"jordan 3 of 1", Make({1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0})});
  t.push_back({"negative jordan 2", Make({-2, 1, 0, 0, -2, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"half turn with shear", Make({-1, 0.5f, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"near rotation 1e-4",
               Make({1, 9.99999975e-05f, 0, -9.99999975e-05f, 1, 0, 0, 0, 1, 3, -4, 5})});
  t.push_back({"near half turn",
               Make({-1, 4.99999987e-05f, 0, -4.99999987e-05f, -1, 0, 0, 0, 1, 3, -4, 5})});
  t.push_back({"near double shear", Make({-0.173648179f, 0.98480773f, 0, -1.3986994f, 2.17364812f,
                                          0, 0, 0, 1, 3, -4, 5})});
  t.push_back(
      {"float half turn with shear", Make({-1, 0.5f, 0, 2.4492937e-16f, -1, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"shear through translation", Make({1, -1.28378677f, 0, 0, 1, 0, 0, 0, 0.937689781f,
                                                  -1.8280853f, -8.09736538f, 8.23682117f})});
  t.push_back(
      {"large entries 1e30", Make({1e30f, 2e30f, 0, -2e30f, 1e30f, 0, 0, 0, 3e30f, 1, 1, 1})});
  t.push_back({"subnormal entries", Make({1e-40f, 0, 0, 0, 2e-40f, 1e-45f, 0, 0, 1, 0, 0, 0})});
  t.push_back({"NaN entry", Make({1, 0, 0, 0, nan, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"NaN translation", Make({1, 0, 0, 0, 1, 0, 0, 0, 1, nan, 0, 0})});
  t.push_back({"infinite entry", Make({inf, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"infinite and negative infinite", Make({inf, -inf, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})});
  t.push_back({"all NaN", Make({nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan})});
  for (int axis = 0; axis < 3; ++axis) {
    for (double degrees :
         {1e-5, 0.01, 1.0, 10.0, 30.0, 45.0, 90.0, 120.0, 150.0, 179.0, 179.99, 180.0, -60.0}) {
      t.push_back(
          {"rotation " + std::to_string(degrees) + " deg about axis " + std::to_string(axis),
           WithTranslation(AxisRotation(axis, degrees), 1.5f, -2.0f, 0.25f)});
    }
  }
  return t;
}

// Seeded random affine matrices: products of rotations about random axes, scales (some
// negative, so mirrors), shears and translations, each factor rounded to float by the host.
class RandomAffine {
 public:
  explicit RandomAffine(unsigned seed) : rng_(seed) {}

  Matrix3 Next() {
    const int kind = static_cast<int>(count_++ % 6);
    const Matrix3 r = Rotation();
    const Matrix3 s = Scale();
    const Matrix3 sh = Shear();
    const Matrix3 tr = TransMatrix(Vector(10.0));
    Matrix3 mirror(1);
    mirror.m[0][0] = -1.0f;
    switch (kind) {
      case 0:
        return r * tr;
      case 1:
        return s * r * tr;
      case 2:
        return sh * r * tr;
      case 3:
        return mirror * r * s * tr;
      case 4:
        return sh * s * tr;
      default:
        return r * sh * s * mirror * Rotation() * tr;
    }
  }

 private:
  // Every draw is its own statement, so the sequence does not depend on the compiler's
  // order of evaluating arguments.
  float F(double scale) { return static_cast<float>(scale * uniform_(rng_)); }
  Point3 Vector(double scale) {
    Point3 p;
    p.x = F(scale);
    p.y = F(scale);
    p.z = F(scale);
    return p;
  }
  Matrix3 Rotation() {
    const Point3 axis = Vector(1.0);
    const float angle = F(3.14159);
    return RotAngleAxisMatrix(axis, angle);
  }
  Matrix3 Scale() {
    Point3 p;
    p.x = static_cast<float>(0.2 + 2 * std::fabs(uniform_(rng_)));
    p.y = static_cast<float>(0.2 + 2 * std::fabs(uniform_(rng_)));
    p.z = static_cast<float>(0.2 + 2 * std::fabs(uniform_(rng_)));
    return ScaleMatrix(p);
  }
  Matrix3 Shear() {
    Matrix3 m(1);
    m.m[1][0] = F(1);
    m.m[2][0] = F(1);
    m.m[2][1] = F(1);
    return m;
  }

  std::mt19937_64 rng_;
  std::uniform_real_distribution<double> uniform_{-1.0, 1.0};
  unsigned long count_ = 0;
};

}  // namespace hard
