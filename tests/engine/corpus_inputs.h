#pragma once

// The inputs the regression corpus was generated from: the shared hard matrices, seeded
// random affine matrices, a mix like the benchmark's, and seeded families of degenerate
// matrices (half turns, point reflections, defective, singular, near-identity, mirrors,
// extreme magnitudes). Needed to write the corpus again (the file stores its inputs) and to
// name the class of a stored input.

#include <random>
#include <string>
#include <vector>

#include "hard_matrices.h"
#include "hostapi/matrix3.h"

namespace corpus {

class DegenerateFamilies {
 public:
  explicit DegenerateFamilies(unsigned seed) : rng_(seed) {}

  Matrix3 Next() {
    switch (count_++ % 9) {
      case 0:  // half turn about a random axis: eigenvalues 1, -1, -1
        return Rotation(3.14159265f) * Translation(10.0);
      case 1:  // point reflection times a rotation: a negative real eigenvalue
        return Rotation(Angle(3.0)) * Uniform(-Magnitude()) * Translation(5.0);
      case 2:  // a shear with equal scales, seen in a rotated frame: defective
        return Conjugated(ShearOnUniform(Magnitude()));
      case 3:  // a negative Jordan block in a rotated frame
        return Conjugated(ShearOnUniform(-Magnitude()));
      case 4:  // one axis scaled to zero: singular
        return Rotation(Angle(3.0)) * Scale(Magnitude(), Magnitude(), 0.0f) * Translation(3.0);
      case 5:  // near the identity
        return Rotation(Angle(1e-4)) * Uniform(1.0f + F(1e-6)) * Translation(1e-5);
      case 6:  // a mirror between rotations
        return Rotation(Angle(3.0)) * Scale(-1.0f, 1.0f, 1.0f) * Rotation(Angle(3.0)) *
               Translation(10.0);
      case 7:  // tiny or huge linear parts with large translations
        return Rotation(Angle(3.0)) * Uniform(Draw() > 0 ? 1e-15f : 1e15f) * Translation(1e6);
      default:  // two equal scales with a rotation between them
        return Rotation(Angle(3.0)) * Scale(2.0f, 2.0f, Magnitude()) * Translation(10.0);
    }
  }

 private:
  // Every draw is its own statement, so the sequence does not depend on argument order.
  double Draw() { return uniform_(rng_); }
  float F(double scale) { return static_cast<float>(scale * Draw()); }
  float Angle(double limit) { return F(limit); }
  float Magnitude() { return static_cast<float>(0.5 + 0.75 * (Draw() + 1.0)); }
  Point3 Vector(double scale) {
    Point3 p;
    p.x = F(scale);
    p.y = F(scale);
    p.z = F(scale);
    return p;
  }
  Matrix3 Rotation(float angle) {
    const Point3 axis = Vector(1.0);
    return RotAngleAxisMatrix(axis, angle);
  }
  Matrix3 Translation(double scale) { return TransMatrix(Vector(scale)); }
  static Matrix3 Scale(float x, float y, float z) { return ScaleMatrix(Point3(x, y, z)); }
  static Matrix3 Uniform(float s) { return Scale(s, s, s); }
  Matrix3 ShearOnUniform(float s) {
    Matrix3 m = Uniform(s);
    m.m[1][0] = F(1.0);
    m.m[2][1] = F(1.0);
    return m;
  }
  Matrix3 Conjugated(const Matrix3& m) {
    const Matrix3 r = Rotation(Angle(3.0));
    return Inverse(r) * m * r * Translation(10.0);
  }

  std::mt19937_64 rng_;
  std::uniform_real_distribution<double> uniform_{-1.0, 1.0};
  unsigned long count_ = 0;
};

// Rotations up to 170 degrees about random axes, positive scales 0.5 to 2, a modest shear
// and translations within 10, the benchmark's kind of matrix.
inline Matrix3 BenchmarkLike(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  auto f = [&](double scale) { return static_cast<float>(scale * uniform(rng)); };
  Point3 axis;
  axis.x = f(1.0);
  axis.y = f(1.0);
  axis.z = f(1.0);
  const float angle = f(170.0 * 3.14159265358979323846 / 180.0);
  Point3 scale;
  scale.x = static_cast<float>(1.25 + 0.75 * uniform(rng));
  scale.y = static_cast<float>(1.25 + 0.75 * uniform(rng));
  scale.z = static_cast<float>(1.25 + 0.75 * uniform(rng));
  Matrix3 shear(1);
  shear.m[1][0] = f(0.2);
  shear.m[2][0] = f(0.2);
  shear.m[2][1] = f(0.2);
  Point3 offset;
  offset.x = f(10.0);
  offset.y = f(10.0);
  offset.z = f(10.0);
  return shear * ScaleMatrix(scale) * RotAngleAxisMatrix(axis, angle) * TransMatrix(offset);
}

inline std::vector<Matrix3> Inputs() {
  std::vector<Matrix3> inputs;
  for (const hard::Case& c : hard::Table()) inputs.push_back(c.m);
  hard::RandomAffine random(20240917);
  for (int i = 0; i < 1600; ++i) inputs.push_back(random.Next());
  std::mt19937_64 mixRng(1024);
  for (int i = 0; i < 800; ++i) inputs.push_back(BenchmarkLike(mixRng));
  DegenerateFamilies families(77);
  for (int i = 0; i < 630; ++i) inputs.push_back(families.Next());
  return inputs;
}

// The class of corpus input i, in the order Inputs makes them.
inline std::string InputClass(std::size_t i) {
  static const char* const kFamilies[] = {
      "half turn",     "point reflection", "defective", "negative Jordan block", "singular",
      "near identity", "mirror",           "extreme",   "equal scales"};
  static const std::size_t hardCount = hard::Table().size();
  if (i < hardCount) return "hard table";
  if (i < hardCount + 1600) return "random affine";
  if (i < hardCount + 2400) return "benchmark mix";
  return kFamilies[(i - hardCount - 2400) % 9];
}

inline std::vector<double> Exponents() {
  return {0.0, 1.0, 0.5, 0.25, 1.0 / 3.0, 0.75, -0.5, 2.5};
}

}  // namespace corpus
