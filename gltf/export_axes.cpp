#include "gltf/export_axes.h"

namespace gltf_export {

namespace {

Vec3 Row(const Matrix3& m, int r) {
  return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

}  // namespace

Vec3 ToGltfAxes(const Vec3& v, UpAxis up) {
  if (up == UpAxis::kY) return v;
  return {v[0], v[2], -v[1]};
}

Affine ToGltfAffine(const Matrix3& m, UpAxis up) {
  Affine a;
  a.translation = ToGltfAxes(Row(m, 3), up);
  if (up == UpAxis::kY) {
    for (int j = 0; j < 3; ++j) a.linear.col[j] = Row(m, j);
    return a;
  }
  // Column j of C·A·Cᵀ is C·A applied to Cᵀ·e_j: e_x, e_z and -e_y of the scene.
  a.linear.col[0] = ToGltfAxes(Row(m, 0), up);
  a.linear.col[1] = ToGltfAxes(Row(m, 2), up);
  a.linear.col[2] = Scaled(ToGltfAxes(Row(m, 1), up), -1);
  return a;
}

}  // namespace gltf_export
