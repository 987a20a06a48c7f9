// `xfhost render`: every key shows as a marker in its node's track strip, in time order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

// Key markers are the strip's ellipses: paths made of two curves, filled and outlined. Each
// path starts at its marker's right end, the x of which is given in drawing order.
std::vector<double> MarkerStarts(const std::string& svg) {
  std::vector<double> starts;
  for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) {
    const std::string path = svg.substr(at, svg.find("/>", at) - at);
    size_t curves = 0;
    for (size_t c = path.find(" C "); c != std::string::npos; c = path.find(" C ", c + 1)) ++curves;
    if (curves != 2 || path.find("stroke:rgb") == std::string::npos) continue;
    const size_t move = path.find("M ");
    starts.push_back(move == std::string::npos ? -1 : std::stod(path.substr(move + 2)));
  }
  return starts;
}

int CountMarkers(const std::string& svg) {
  return int(MarkerStarts(svg).size());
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
      // Where the strip's zoom would take the track view's pixels beyond an int. (The track
      // view's visible range excludes its first tick, and can start no earlier than the first
      // tick of all: a key there is never drawn.)
      {"one key at the last tick", {{0x7fffffff, Identity()}}},
      {"one key after the first tick", {{-0x7fffffff, Identity()}}},
      {"two keys near the last tick", {{0x7ffffd00, Identity()}, {0x7fffffff, Identity()}}},
      {"two keys near the first tick", {{-0x7fffffff, Identity()}, {-0x7ffffd00, Identity()}}},
  };
  for (const auto& c : cases) {
    for (const char* controller : {"Linear Transform", "Smooth Transform"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + controller);
      ScratchDir dir;
      const std::string scene = dir.Write(
          "scene.json", SceneJson({{"n", controller, "constant", "constant", c.keys}}).dump());
      const XfhostRun run = RunXfhost({"render", scene, "-o", dir / "keys.svg"});
      ASSERT_EQ(run.status, 0) << run.err;
      const std::vector<double> starts = MarkerStarts(ReadText(dir / "keys.svg"));
      ASSERT_EQ(starts.size(), c.keys.size());
      for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_GT(starts[i], starts[i - 1]) << "keys in time order, apart";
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
