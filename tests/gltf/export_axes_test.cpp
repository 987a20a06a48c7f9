#include <gtest/gtest.h>

#include "gltf/export_axes.h"
#include "gltf/export_test_maps.h"

namespace gltf_export {
namespace {

Matrix3 HostMatrix(const float (&rows)[4][3]) {
  Matrix3 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = rows[r][c];
  return m;
}

// A quarter turn about the scene's up axis (x towards y) with a translation.
const float kQuarterTurnUp[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}};

TEST(GltfAxes, ZUpTurnsAboutTheSceneUpBecomeTurnsAboutGltfUp) {
  const Affine a = ToGltfAffine(HostMatrix(kQuarterTurnUp), UpAxis::kZ);
  // About glTF's +y, a quarter turn takes x to -z.
  const Affine expected{Rotation({0, 1, 0}, 90), {1, 3, -2}};
  EXPECT_LE(LargestDifference(a, expected), 1e-15);
}

TEST(GltfAxes, YUpTransposesOnly) {
  const Affine a = ToGltfAffine(HostMatrix(kQuarterTurnUp), UpAxis::kY);
  const Affine expected{Rotation({0, 0, 1}, 90), {1, 2, 3}};
  EXPECT_LE(LargestDifference(a, expected), 1e-15);
}

TEST(GltfAxes, ZUpIsAChangeOfBasis) {
  // A shear with a mirror: C·A·Cᵀ keeps the determinant and maps converted points alike.
  const float rows[4][3] = {{1, 0.5f, 0}, {0, -2, 0.25f}, {0.75f, 0, 3}, {-1, 4, 2}};
  const Matrix3 m = HostMatrix(rows);
  const Affine a = ToGltfAffine(m, UpAxis::kZ);
  const Vec3 p{0.3, -0.7, 1.1};
  Vec3 moved{};  // p × M in the host's row convention
  for (int c = 0; c < 3; ++c)
    moved[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
  const Vec3 viaGltf = Sum(Apply(a.linear, ToGltfAxes(p, UpAxis::kZ)), a.translation);
  const Vec3 expected = ToGltfAxes(moved, UpAxis::kZ);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(viaGltf[k], expected[k], 1e-15);
}

}  // namespace
}  // namespace gltf_export
