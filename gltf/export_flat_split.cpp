/*
 * Divides each map's column lengths out as scales, finds the nearest rotation to the rest, and
 * rebuilds the linear part to measure what was lost. Samples must come in playback order with one
 * splitter per motion, since each quaternion's sign depends on the last. LargestEntry gives
 * callers a size to judge the residual against.
 */
#include "gltf/export_flat_split.h"

#include <algorithm>

#include "gltf/export_svd3.h"

namespace gltf_export {

namespace {

// The rotation nearest m (in the Frobenius norm): u·diag(1, 1, ±1)·vᵀ from its SVD.
Mat3 NearestRotation(const Mat3& m) {
  const Svd3 svd = SingularValueDecomposition(m);
  Mat3 u = svd.u;
  // Flipping the column of the smallest singular value changes the result least.
  if (Det(u) * Det(svd.v) < 0) u.col[2] = Scaled(u.col[2], -1);
  return Product(u, Transpose(svd.v));
}

double LargestDifference(const Mat3& a, const Mat3& b) {
  double largest = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::fabs(a(r, c) - b(r, c)));
  return largest;
}

}  // namespace

FlatSample FlatSplitter::Next(const Affine& a) {
  Vec3 scale;
  for (int j = 0; j < 3; ++j) scale[j] = Norm(a.linear.col[j]);
  // Makes the determinant positive after division: diag(-2, 3, 4) gives scale (-2, 3, 4) and no
  // rotation.
  if (Det(a.linear) < 0) scale[0] = -scale[0];
  Vec3 inverse;
  for (int j = 0; j < 3; ++j) inverse[j] = scale[j] != 0 ? 1 / scale[j] : 0;
  const Mat3 rotation = NearestRotation(ColumnsScaled(a.linear, inverse));
  previous_ = Following(FromRotation(rotation), previous_);
  const Mat3 played = ColumnsScaled(ToRotation(previous_), scale);
  return {a.translation, previous_, scale, LargestDifference(played, a.linear)};
}

double LargestEntry(const Affine& a) {
  double largest = 0;
  for (int j = 0; j < 3; ++j) {
    largest = std::max(largest, std::fabs(a.translation[j]));
    for (int i = 0; i < 3; ++i) largest = std::max(largest, std::fabs(a.linear(i, j)));
  }
  return largest;
}

}  // namespace gltf_export
