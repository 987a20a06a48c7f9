#pragma once

#include "gltf/export_linear3.h"

namespace gltf_export {

// A rotation as glTF stores it: x, y, z, then w.
struct Quaternion {
  double x = 0, y = 0, z = 0, w = 1;
};

// The unit quaternion of a rotation matrix (orthogonal, determinant +1).
Quaternion FromRotation(const Mat3& r);
Mat3 ToRotation(const Quaternion& q);
// q or -q (the same rotation), whichever is nearer `previous`, so that playback takes the
// short way from one sample to the next.
Quaternion Following(const Quaternion& q, const Quaternion& previous);
double Dot(const Quaternion& a, const Quaternion& b);

}  // namespace gltf_export
