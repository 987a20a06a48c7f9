/*
 * Converts rotation matrices to unit quaternions and back, and picks between the two signs that
 * stand for one rotation. The splitters pass each FromRotation result through Following before
 * storing it. ToRotation assumes unit length and does not normalise.
 */
#include "gltf/export_quaternion.h"

namespace gltf_export {

namespace {

Quaternion Normalised(const Quaternion& q) {
  const double n = std::sqrt(Dot(q, q));
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

}  // namespace

double Dot(const Quaternion& a, const Quaternion& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quaternion FromRotation(const Mat3& r) {
  // Divide by the largest of the four candidates, so no cancellation near a half turn.
  const double trace = r(0, 0) + r(1, 1) + r(2, 2);
  Quaternion q;
  // Comparing the trace with the diagonal finds the largest component, and s is four times it. A
  // half turn about x, diag(1, -1, -1), has trace -1, so the next branch runs with s = 4 and gives
  // (1, 0, 0, 0).
  if (trace >= r(0, 0) && trace >= r(1, 1) && trace >= r(2, 2)) {
    const double s = 2 * std::sqrt(1 + trace);
    q = {(r(2, 1) - r(1, 2)) / s, (r(0, 2) - r(2, 0)) / s, (r(1, 0) - r(0, 1)) / s, s / 4};
  } else if (r(0, 0) >= r(1, 1) && r(0, 0) >= r(2, 2)) {
    const double s = 2 * std::sqrt(1 + r(0, 0) - r(1, 1) - r(2, 2));
    q = {s / 4, (r(0, 1) + r(1, 0)) / s, (r(0, 2) + r(2, 0)) / s, (r(2, 1) - r(1, 2)) / s};
  } else if (r(1, 1) >= r(2, 2)) {
    const double s = 2 * std::sqrt(1 + r(1, 1) - r(0, 0) - r(2, 2));
    q = {(r(0, 1) + r(1, 0)) / s, s / 4, (r(1, 2) + r(2, 1)) / s, (r(0, 2) - r(2, 0)) / s};
  } else {
    const double s = 2 * std::sqrt(1 + r(2, 2) - r(0, 0) - r(1, 1));
    q = {(r(0, 2) + r(2, 0)) / s, (r(1, 2) + r(2, 1)) / s, s / 4, (r(1, 0) - r(0, 1)) / s};
  }
  return Normalised(q);
}

Mat3 ToRotation(const Quaternion& q) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  Mat3 r;
  r(0, 0) = 1 - 2 * (y * y + z * z);
  r(0, 1) = 2 * (x * y - z * w);
  r(0, 2) = 2 * (x * z + y * w);
  r(1, 0) = 2 * (x * y + z * w);
  r(1, 1) = 1 - 2 * (x * x + z * z);
  r(1, 2) = 2 * (y * z - x * w);
  r(2, 0) = 2 * (x * z - y * w);
  r(2, 1) = 2 * (y * z + x * w);
  r(2, 2) = 1 - 2 * (x * x + y * y);
  return r;
}

Quaternion Following(const Quaternion& q, const Quaternion& previous) {
  // A dot product of zero keeps q, as both signs are then equally near.
  if (Dot(q, previous) >= 0) return q;
  return {-q.x, -q.y, -q.z, -q.w};
}

}  // namespace gltf_export
