// `xfhost render`: every key shows as a marker in its node's track strip.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

// Key markers are the strip's ellipses: paths made of two curves, filled and outlined.
int CountMarkers(const std::string& svg) {
  int count = 0;
  for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) {
    const std::string path = svg.substr(at, svg.find("/>", at) - at);
    size_t curves = 0;
    for (size_t c = path.find(" C "); c != std::string::npos; c = path.find(" C ", c + 1)) ++curves;
    if (curves == 2 && path.find("stroke:rgb") != std::string::npos) ++count;
  }
  return count;
}

TEST(XfhostRenderKeys, EveryKeyShowsInTheStripWithoutARange) {
  const struct {
    const char* what;
    std::vector<TestKey> keys;
  } cases[] = {
      {"one key at 0", {{0, Identity()}}},
      {"one key late", {{4800, Translation(1, 0, 0)}}},
      {"one key before 0", {{-320, Identity()}}},
      {"two keys", {{0, Identity()}, {4800, Translation(1, 0, 0)}}},
      {"three keys", {{0, Identity()}, {160, Identity()}, {4800, Translation(1, 0, 0)}}},
  };
  for (const auto& c : cases) {
    for (const char* controller : {"Linear Transform", "Smooth Transform"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + controller);
      ScratchDir dir;
      const std::string scene = dir.Write(
          "scene.json", SceneJson({{"n", controller, "constant", "constant", c.keys}}).dump());
      const XfhostRun run = RunXfhost({"render", scene, "-o", dir / "keys.svg"});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(CountMarkers(ReadText(dir / "keys.svg")), int(c.keys.size()));
    }
  }
}

TEST(XfhostRenderKeys, NoStripsLeavesTheMarkersOutAndTheNamesIn) {
  ScratchDir dir;
  const std::string scene =
      dir.Write("scene.json", SceneJson({{"mover",
                                          "Smooth Transform",
                                          "constant",
                                          "constant",
                                          {{0, Identity()}, {4800, Translation(1, 0, 0)}}}})
                                  .dump());
  const XfhostRun run = RunXfhost({"render", scene, "-o", dir / "keys.svg", "--no-strips"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = ReadText(dir / "keys.svg");
  EXPECT_EQ(CountMarkers(svg), 0);
  EXPECT_NE(svg.find(">mover</text>"), std::string::npos);  // in the legend
}

}  // namespace
