/*
 * Produces lists of matrices paired with exponents, the same on every run. Make feeds one seeded
 * generator to a maker function for each matrix and then draws the exponent from it, so a maker
 * that takes one draw more or less changes all the cases after it. PowLines reads its matrices
 * from a file instead. The lists live in function-local statics, built on first use, so references
 * to them hold for the rest of the run.
 */
#include "matrix_classes.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMixSize = 1024;
constexpr int kClassSize = 256;
constexpr double kPowLinesExponent = 0.5;

class Draws {
 public:
  explicit Draws(unsigned seed) : rng_(seed) {}
  // A unit draw of 0.2 over the range 0.5 to 2.0 gives 0.5 + 1.5 * 0.2 = 0.8.
  double Uniform(double lo, double hi) { return lo + (hi - lo) * unit_(rng_); }
  float F(double lo, double hi) { return static_cast<float>(Uniform(lo, hi)); }
  Point3 Vector(double limit) {
    Point3 p;
    // Separate statements fix the order of the draws; as arguments of one call they could be
    // evaluated in any order.
    p.x = F(-limit, limit);
    p.y = F(-limit, limit);
    p.z = F(-limit, limit);
    return p;
  }
  Matrix3 Rotation(double maxRadians) {
    const Point3 axis = Vector(1.0);
    const float angle = F(-maxRadians, maxRadians);
    return RotAngleAxisMatrix(axis, angle);
  }
  Matrix3 Translation() { return TransMatrix(Vector(10.0)); }
  Matrix3 Shear(double limit) {
    Matrix3 m(1);
    // Only entries below the diagonal change, so the diagonal stays 1, and with it all three
    // eigenvalues and the determinant.
    m.m[1][0] = F(-limit, limit);
    m.m[2][0] = F(-limit, limit);
    m.m[2][1] = F(-limit, limit);
    return m;
  }
  Matrix3 PositiveScale() {
    Point3 s;
    s.x = F(0.5, 2.0);
    s.y = F(0.5, 2.0);
    s.z = F(0.5, 2.0);
    return ScaleMatrix(s);
  }
  // Exponents spread over the interpolation range.
  double Exponent() { return Uniform(0.0, 1.0); }

 private:
  std::mt19937_64 rng_;
  std::uniform_real_distribution<double> unit_{0.0, 1.0};
};

using Maker = std::function<Matrix3(Draws&, int)>;

MatrixClass Make(const std::string& name, unsigned seed, int size, const Maker& make) {
  Draws d(seed);
  MatrixClass c{name, {}};
  for (int i = 0; i < size; ++i) {
    const Matrix3 m = make(d, i);
    const double u = d.Exponent();
    c.cases.push_back({m, u});
  }
  return c;
}

Matrix3 Mix(Draws& d, int) {
  const Matrix3 shear = d.Shear(0.2);
  const Matrix3 scale = d.PositiveScale();
  // The limit is about 2.967 radians, short of a half turn.
  const Matrix3 rotation = d.Rotation(170.0 * kPi / 180.0);
  return shear * scale * rotation * d.Translation();
}

Matrix3 AxisRotation(Draws& d, int i) {
  Point3 a;
  // The axis follows the index: case 4 turns about axis 1.
  a[i % 3] = 1.0f;
  const float angle = d.F(-kPi, kPi);
  return RotAngleAxisMatrix(a, angle) * d.Translation();
}

Matrix3 GenericRotation(Draws& d, int) {
  const Matrix3 r = d.Rotation(kPi);
  return r * d.Translation();
}

Matrix3 Shear(Draws& d, int) {
  const Matrix3 shear = d.Shear(1.0);
  return shear * d.Translation();
}

// A mirror, or a half turn (two negative eigenvalues), between generic rotations.
Matrix3 MirrorOrNegative(Draws& d, int i) {
  const Point3 flip = i % 2 ? Point3(-1, 1, 1) : Point3(-1, -1, 1);
  const Matrix3 r = d.Rotation(kPi);
  // Flip and scale are both diagonal, so for odd i scales of 0.5, 1.5 and 2 give eigenvalues -0.5,
  // 1.5 and 2. Putting r and its inverse around them turns the frame and keeps the eigenvalues.
  return Inverse(r) * ScaleMatrix(flip) * d.PositiveScale() * r * d.Translation();
}

// Equal scales with a shear, in a rotated frame: a Jordan block up to rounding.
Matrix3 Defective(Draws& d, int) {
  const float s = d.F(0.5, 2.0);
  Matrix3 j = ScaleMatrix(Point3(s, s, s));
  // One entry off the diagonal beside three equal scales leaves only two independent eigenvectors,
  // unless the draw is 0.
  j.m[1][0] = d.F(-1.0, 1.0);
  const Matrix3 r = d.Rotation(kPi);
  return Inverse(r) * j * r * d.Translation();
}

Matrix3 Singular(Draws& d, int) {
  const Matrix3 r = d.Rotation(kPi);
  const float x = d.F(0.5, 2.0);
  const float y = d.F(0.5, 2.0);
  // The zero scale makes the determinant 0 and leaves the linear part with rank 2.
  return r * ScaleMatrix(Point3(x, y, 0.0f)) * d.Translation();
}

}  // namespace

const MatrixClass& BenchmarkMix() {
  static const MatrixClass mix = Make("mix", 1024, kMixSize, Mix);
  return mix;
}

const std::vector<MatrixClass>& AllMatrixClasses() {
  // The vector is never resized, which matters because the power benchmarks keep references to its
  // elements.
  static const std::vector<MatrixClass> classes = {
      BenchmarkMix(),
      Make("axis_rotation", 11, kClassSize, AxisRotation),
      Make("generic_rotation", 12, kClassSize, GenericRotation),
      Make("shear", 13, kClassSize, Shear),
      Make("mirror_negative", 14, kClassSize, MirrorOrNegative),
      Make("defective", 15, kClassSize, Defective),
      Make("singular", 16, kClassSize, Singular),
  };
  return classes;
}

namespace {

[[noreturn]] void PowLinesFail(const std::string& what) {
  std::fprintf(stderr, "xf_bench: XF_BENCH_POW_INPUT: %s\n", what.c_str());
  std::exit(2);
}

MatrixClass ReadPowLines(const char* path) {
  std::ifstream in(path);
  if (!in) PowLinesFail(std::string(path) + ": cannot be read");
  MatrixClass c{"pow_lines", {}};
  std::string line;
  for (int number = 1; static_cast<int>(c.cases.size()) < kMixSize && std::getline(in, line);
       ++number) {
    std::istringstream fields(line);
    Matrix3 m;
    // Number k goes to row k / 3, column k % 3, so k = 10 lands in m[3][1], part of the
    // translation. A blank line ends the run, while anything after the twelfth number is ignored.
    for (int k = 0; k < 12; ++k)
      if (!(fields >> m.m[k / 3][k % 3]))
        PowLinesFail(std::string(path) + ": line " + std::to_string(number) +
                     ": expected 12 numbers");
    c.cases.push_back({m, kPowLinesExponent});
  }
  if (c.cases.empty()) PowLinesFail(std::string(path) + ": no matrices");
  return c;
}

}  // namespace

const MatrixClass* PowLines() {
  static const char* path = std::getenv("XF_BENCH_POW_INPUT");
  // Returning here means that no file is opened when the variable is unset.
  if (!path) return nullptr;
  static const MatrixClass lines = ReadPowLines(path);
  return &lines;
}
