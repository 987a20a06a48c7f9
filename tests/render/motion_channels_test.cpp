// The channels of a graph: the sets by name, and the polar parts M = S·R of known poses.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/motion_channels.h"

namespace render {
namespace {

// Host rows: a stretch S (symmetric) in the node's axes, then a turn about z, then a move.
Matrix3 Pose(const double s[3][3], double degrees, double tx = 0, double ty = 0, double tz = 0) {
  // Points are rows multiplied from the left, so row i of r is where axis i goes: at 90 degrees
  // the x axis, (1, 0, 0), becomes (0, 1, 0).
  const double a = degrees * M_PI / 180, c = std::cos(a), n = std::sin(a);
  const double r[3][3] = {{c, n, 0}, {-n, c, 0}, {0, 0, 1}};
  Matrix3 m(1);
  // The product is s times r in that order, so the stretch acts first. It is summed in double and
  // rounded to float once per element.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m.m[i][j] = float(s[i][0] * r[0][j] + s[i][1] * r[1][j] + s[i][2] * r[2][j]);
  m.m[3][0] = float(tx), m.m[3][1] = float(ty), m.m[3][2] = float(tz);
  return m;
}

const double kUnit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

TEST(ChannelSets, NamesAreTakenOnceInOrderAndOthersRefused) {
  std::vector<ChannelSet> sets;
  std::string error;
  ASSERT_TRUE(ChannelSetsNamed("shear, translation,shear", sets, error)) << error;
  // The space after a comma is skipped, and the second "shear" is dropped while the first keeps
  // its place.
  EXPECT_EQ(sets, (std::vector<ChannelSet>{ChannelSet::kShear, ChannelSet::kTranslation}));
  // Besides unknown names, an empty item is refused wherever it stands (alone, last, first or in
  // the middle), and so is a name in another case. The message must quote the whole text given,
  // not just the bad item.
  for (const char* bad : {"", "rotate", "translation,", ",scale", "matrix,,scale", "Scale"}) {
    EXPECT_FALSE(ChannelSetsNamed(bad, sets, error)) << bad;
    EXPECT_NE(error.find("\"" + std::string(bad) + "\""), std::string::npos) << error;
    EXPECT_NE(error.find("translation, rotation, scale and shear"), std::string::npos) << error;
  }
}

TEST(ChannelPlots, AStretchTurnedAndMovedGivesItsParts) {
  const double stretch[3][3] = {{2, 0.5, 0}, {0.5, 3, 0.25}, {0, 0.25, 4}};
  const std::vector<ChannelPlot> plots = ChannelPlots(
      {Pose(stretch, 70, 1, 2, 3)},
      {ChannelSet::kTranslation, ChannelSet::kRotation, ChannelSet::kScale, ChannelSet::kShear});
  ASSERT_EQ(plots.size(), 4u);
  // One row per set asked for, in that order. The turn about z is the first rotation line, scale
  // is the diagonal of the stretch, and shear is its xy, xz and yz elements: 0.5, 0 and 0.25.
  const double expected[4][3] = {{1, 2, 3}, {70, 0, 0}, {2, 3, 4}, {0.5, 0, 0.25}};
  for (size_t p = 0; p < plots.size(); ++p)
    for (size_t line = 0; line < plots[p].values.size(); ++line)
      EXPECT_NEAR(plots[p].values[line][0], expected[p][line], 1e-5)
          << plots[p].title << " " << plots[p].names[line];
}

TEST(ChannelPlots, TheRotationAngleFollowsTheTurnPast180AndBackThroughNone) {
  // A matrix fixes an angle only up to whole turns: 240 and -120 give the same one, so the
  // expected value rests on the samples before it. Steps stay at 60 degrees or less, well under
  // the half turn at which the direction would be ambiguous.
  const std::vector<std::vector<double>> turns = {
      {0, 60, 120, 180, 240, 300, 350},
      {0, -40, -80, -120, -160},
      {0, 30, 10, -10, -30},
  };
  for (const std::vector<double>& degrees : turns) {
    std::vector<Matrix3> motion;
    for (double d : degrees) motion.push_back(Pose(kUnit, d));
    const std::vector<ChannelPlot> plots = ChannelPlots(motion, {ChannelSet::kRotation});
    for (size_t i = 0; i < degrees.size(); ++i)
      EXPECT_NEAR(plots[0].values[0][i], degrees[i], 1e-4) << "sample " << i;
  }
}

TEST(ChannelPlots, ASampleThatIsNotFiniteLeavesAGapAndNoOtherChange) {
  Matrix3 broken = Pose(kUnit, 45, 5, 0, 0);
  // Only the move is spoilt. The 45 degree turn is still readable, yet the rotation must show a
  // gap too, since the whole sample is dropped.
  broken.m[3][1] = NAN;
  const std::vector<ChannelSet> sets = {ChannelSet::kTranslation, ChannelSet::kRotation};
  const std::vector<ChannelPlot> gap =
      ChannelPlots({Pose(kUnit, 10), broken, Pose(kUnit, 20)}, sets);
  const std::vector<ChannelPlot> whole = ChannelPlots({Pose(kUnit, 10), Pose(kUnit, 20)}, sets);
  for (size_t p = 0; p < sets.size(); ++p)
    for (size_t line = 0; line < gap[p].values.size(); ++line) {
      EXPECT_TRUE(std::isnan(gap[p].values[line][1]));
      EXPECT_EQ(gap[p].values[line][0], whole[p].values[line][0]);
      // Sample 2 beside the gap is sample 1 of the run without it, so the angle must carry on from
      // 10 to 20 as if the broken pose had never been there.
      EXPECT_EQ(gap[p].values[line][2], whole[p].values[line][1]);
    }
}

}  // namespace
}  // namespace render
