// Output names as people type them: extensions in any case, and counts that read naturally.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

TEST(XfhostFileNames, ExtensionsAreMatchedInAnyCase) {
  ScratchDir dir;
  const std::string scene =
      dir.Write("scene.json", SceneJson({{"box",
                                          "Linear Transform",
                                          "constant",
                                          "constant",
                                          {{0, Identity()}, {160, Translation(1, 0, 0)}}}})
                                  .dump());
  // No format option is passed, so the extension alone selects the output, and the first bytes
  // show which format was written. In "\x89PNG" the escape ends at 89 because P is not a hex
  // digit.
  const struct {
    const char* command;
    const char* name;
    const char* magic;
  } cases[] = {
      {"render", "a.PNG", "\x89PNG"},
      {"render", "b.Svg", "<?xm"},
      {"export", "c.GLB", "glTF"},
      {"export", "d.GlTf", "{"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const XfhostRun run = RunXfhost({c.command, scene, "-o", dir / c.name});
    ASSERT_EQ(run.status, 0) << run.err;
    // Cuts the file to the length of the expected start, so "{" is compared with one character and
    // "glTF" with four.
    EXPECT_EQ(ReadText(dir / c.name).substr(0, 4).substr(0, std::string(c.magic).size()), c.magic);
  }
}

TEST(XfhostFileNames, ExportCountsReadNaturally) {
  ScratchDir dir;
  const std::string scene = dir.Write(
      "scene.json",
      SceneJson({{"box", "Linear Transform", "constant", "constant", {{0, Identity()}}}}).dump());
  const XfhostRun run = RunXfhost({"export", scene, "-o", dir / "one.glb"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The leading ": " keeps a larger count such as 11 from matching, and a single key makes the
  // range 0 to 0.
  EXPECT_NE(run.out.find(": 1 node, 1 sample from 0 to 0 ticks"), std::string::npos) << run.out;
}

}  // namespace
