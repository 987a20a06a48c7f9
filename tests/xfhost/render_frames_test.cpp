// `xfhost render --frames`: the range counts frames.

#include <gtest/gtest.h>

#include <string>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

TEST(XfhostRenderFrames, ARangeInFramesDrawsTheSameAsInTicks) {
  ScratchDir dir;
  // The last argument makes a frame 120 ticks long, so frames -2 to 5 are ticks -240 to 600, the
  // two ranges drawn below. Both reach past the keys at 0 and 480.
  const std::string scene =
      dir.Write("scene.json", SceneJson({{"n",
                                          "Smooth Transform",
                                          "constant",
                                          "constant",
                                          {{0, Identity()}, {480, Translation(1, 2, 0)}}}},
                                        120)
                                  .dump());
  ASSERT_EQ(RunXfhost({"render", scene, "-o", dir / "ticks.svg", "--range", "-240:600"}).status, 0);
  const XfhostRun frames =
      RunXfhost({"render", scene, "-o", dir / "frames.svg", "--frames", "--range", "-2:5"});
  ASSERT_EQ(frames.status, 0) << frames.err;
  EXPECT_TRUE(ReadText(dir / "ticks.svg") == ReadText(dir / "frames.svg"));
  // The first frame too far: 17895698 * 120 = 2147483760 is above the largest 32-bit tick,
  // 2147483647, while one frame less gives 2147483640 and would still fit.
  const XfhostRun beyond =
      RunXfhost({"render", scene, "-o", dir / "x.svg", "--frames", "--range", "0:17895698"});
  EXPECT_EQ(beyond.status, 2);
  EXPECT_NE(beyond.err.find("outside the 32-bit ticks"), std::string::npos) << beyond.err;
}

}  // namespace
