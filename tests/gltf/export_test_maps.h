#pragma once

#include <cmath>
#include <numbers>
#include <string>

#include "gltf/export_linear3.h"
#include "gltf/export_quaternion.h"

namespace gltf_export {

// Column-form matrix from its rows, as one writes it on paper.
inline Mat3 Rows(const Vec3& r0, const Vec3& r1, const Vec3& r2) {
  Mat3 m;
  for (int c = 0; c < 3; ++c) m(0, c) = r0[c], m(1, c) = r1[c], m(2, c) = r2[c];
  return m;
}

inline Mat3 Diagonal(double a, double b, double c) {
  return Rows({a, 0, 0}, {0, b, 0}, {0, 0, c});
}

// Right-handed rotation about a unit axis.
inline Mat3 Rotation(const Vec3& axis, double degrees) {
  const double half = degrees * std::numbers::pi / 360;
  const Vec3 s = Scaled(axis, std::sin(half));
  return ToRotation({s[0], s[1], s[2], std::cos(half)});
}

inline Mat3 Sum(const Mat3& a, const Mat3& b) {
  Mat3 m;
  for (int j = 0; j < 3; ++j) m.col[j] = Sum(a.col[j], b.col[j]);
  return m;
}

inline Mat3 Times(const Mat3& a, double s) {
  Mat3 m;
  for (int j = 0; j < 3; ++j) m.col[j] = Scaled(a.col[j], s);
  return m;
}

inline double LargestDifference(const Affine& a, const Affine& b) {
  double d = 0;
  for (int j = 0; j < 3; ++j) {
    d = std::fmax(d, std::fabs(a.translation[j] - b.translation[j]));
    for (int i = 0; i < 3; ++i) d = std::fmax(d, std::fabs(a.linear(i, j) - b.linear(i, j)));
  }
  return d;
}

inline double Largest(const Affine& a) {
  return LargestDifference(a, Affine{});
}

// Spherical interpolation of unit quaternions, as glTF plays a LINEAR rotation channel.
inline Quaternion Slerp(const Quaternion& a, const Quaternion& b, double u) {
  const double d = std::fmin(1.0, Dot(a, b));
  const double angle = std::acos(std::fabs(d));
  const double sign = d < 0 ? -1 : 1;
  if (angle < 1e-9) return a;
  const double wa = std::sin((1 - u) * angle) / std::sin(angle);
  const double wb = sign * std::sin(u * angle) / std::sin(angle);
  return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

inline Vec3 Lerp(const Vec3& a, const Vec3& b, double u) {
  return Sum(Scaled(a, 1 - u), Scaled(b, u));
}

// The angle between two rotations given as quaternions with their signs as written: a sign
// flip between neighbours counts as a full turn, as an interpolating player sees it.
inline double TurnBetween(const Quaternion& a, const Quaternion& b) {
  return 2 * std::acos(std::fmax(-1.0, std::fmin(1.0, Dot(a, b))));
}

}  // namespace gltf_export
