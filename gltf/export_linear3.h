#pragma once

#include <array>
#include <cmath>

// Small 3-space algebra in double for the glTF export, in the column-vector convention of
// glTF: a matrix maps x to A·x, and its column j is the image of axis j.
namespace gltf_export {

using Vec3 = std::array<double, 3>;

struct Mat3 {
  std::array<Vec3, 3> col{};  // col[j]: the image of axis j
  double operator()(int row, int column) const { return col[column][row]; }
  double& operator()(int row, int column) { return col[column][row]; }
};

// The affine map x -> linear·x + translation.
struct Affine {
  Mat3 linear;
  Vec3 translation{};
};

inline double Dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline double Norm(const Vec3& a) {
  return std::sqrt(Dot(a, a));
}
inline Vec3 Scaled(const Vec3& a, double s) {
  return {a[0] * s, a[1] * s, a[2] * s};
}
inline Vec3 Sum(const Vec3& a, const Vec3& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline Vec3 Difference(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline Mat3 Identity() {
  Mat3 m;
  for (int i = 0; i < 3; ++i) m(i, i) = 1;
  return m;
}
inline Mat3 Transpose(const Mat3& a) {
  Mat3 t;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t(r, c) = a(c, r);
  return t;
}
inline Vec3 Apply(const Mat3& a, const Vec3& x) {
  return Sum(Sum(Scaled(a.col[0], x[0]), Scaled(a.col[1], x[1])), Scaled(a.col[2], x[2]));
}
inline Mat3 Product(const Mat3& a, const Mat3& b) {
  Mat3 p;
  for (int j = 0; j < 3; ++j) p.col[j] = Apply(a, b.col[j]);
  return p;
}
inline double Det(const Mat3& a) {
  return Dot(a.col[0], Cross(a.col[1], a.col[2]));
}
// a·diag(s): column j scaled by s[j].
inline Mat3 ColumnsScaled(const Mat3& a, const Vec3& s) {
  Mat3 m;
  for (int j = 0; j < 3; ++j) m.col[j] = Scaled(a.col[j], s[j]);
  return m;
}

}  // namespace gltf_export
