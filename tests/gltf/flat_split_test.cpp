// The one-node split T·R·S: exact where the map is a rotation with scales along its own axes,
// and a measured residual where it is not.

#include <gtest/gtest.h>

#include "gltf/export_flat_split.h"
#include "gltf/export_test_maps.h"

namespace gltf_export {
namespace {

Affine Played(const FlatSample& s) {
  return {ColumnsScaled(ToRotation(s.rotation), s.scale), s.translation};
}

struct FlatCase {
  const char* name;
  Mat3 linear;
  Vec3 scale;
};

TEST(FlatSplit, RotationsWithScalesAlongTheirAxesAreExact) {
  const Mat3 r = Rotation({0.6, 0, 0.8}, 130);
  const FlatCase cases[] = {
      {"identity", Diagonal(1, 1, 1), {1, 1, 1}},
      {"turned non-uniform scale", Product(r, Diagonal(2, 0.5, 3)), {2, 0.5, 3}},
      {"mirror in x", Diagonal(-1, 1, 1), {-1, 1, 1}},
      // A mirror in y is a mirror in x after a half turn about z.
      {"mirror in y", Product(r, Diagonal(1, -2, 3)), {-1, 2, 3}},
      {"flattened", Product(r, Diagonal(1, 0, 2)), {1, 0, 2}},
      {"zero", Diagonal(0, 0, 0), {0, 0, 0}},
  };
  for (const FlatCase& c : cases) {
    FlatSplitter splitter;
    const Affine a{c.linear, {4, 5, -6}};
    const FlatSample s = splitter.Next(a);
    EXPECT_LE(s.residual, 1e-14) << c.name;
    EXPECT_LE(LargestDifference(Played(s), a), 1e-14 * (1 + Largest(a))) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.scale[k], c.scale[k], 1e-14) << c.name;
  }
}

TEST(FlatSplit, AShearLeavesAResidualThatItReports) {
  FlatSplitter splitter;
  const Affine a{Rows({1, 0.8, 0}, {0, 1, 0}, {0, 0, 1}), {}};
  const FlatSample s = splitter.Next(a);
  EXPECT_GT(s.residual, 0.1);
  EXPECT_NEAR(s.residual, LargestDifference(Played(s), a), 1e-14);
  EXPECT_NEAR(s.scale[1], std::sqrt(1 + 0.8 * 0.8), 1e-14);
}

TEST(FlatSplit, QuaternionSignsFollowThePreviousSample) {
  FlatSplitter splitter;
  Quaternion previous;
  for (int degrees = 0; degrees <= 720; degrees += 20) {
    const FlatSample s = splitter.Next({Times(Rotation({0, 1, 0}, degrees), 2), {}});
    EXPECT_GT(Dot(s.rotation, previous), 0.98) << degrees << " degrees";
    previous = s.rotation;
  }
}

TEST(FlatSplit, LargestEntryCountsTheTranslation) {
  EXPECT_EQ(LargestEntry({Diagonal(1, -3, 2), {0, 0, 0}}), 3);
  EXPECT_EQ(LargestEntry({Diagonal(1, 1, 1), {0, -7, 0}}), 7);
}

}  // namespace
}  // namespace gltf_export
