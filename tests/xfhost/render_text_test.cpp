// `xfhost render` to SVG: names and key frames are real text that a reader can find.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/svg_text.h"
#include "xfhost/test_scene.h"

namespace {

bool IsNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("-0123456789.") == std::string::npos;
}

TEST(XfhostRenderText, TheSvgNamesEachNodeAndLabelsEachKeyWithItsFrame) {
  ScratchDir dir;
  // Keys at frames 0, 15 and 30.5 (160 ticks a frame), and 0 and 45; a name with markup in it.
  const std::string scene = dir.Write(
      "scene.json",
      SceneJson({{"box",
                  "Smooth Transform",
                  "constant",
                  "constant",
                  {{0, Identity()}, {2400, Translation(2, 0, 0)}, {4880, Translation(2, 2, 0)}}},
                 {"a<b & \"c\"",
                  "Linear Transform",
                  "constant",
                  "constant",
                  {{0, Translation(0, 4, 0)}, {7200, Translation(4, 4, 1)}}}})
          .dump());
  for (const bool strips : {true, false}) {
    SCOPED_TRACE(strips ? "with strips" : "without strips");
    std::vector<std::string> arguments = {"render", scene, "-o", dir / "motion.svg"};
    if (!strips) arguments.push_back("--no-strips");
    const XfhostRun run = RunXfhost(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> texts = SvgTexts(ReadText(dir / "motion.svg"));
    for (const char* name : {"box", "a<b & \"c\""})
      EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end()) << name;
    if (strips) continue;
    // Without the strips' frame axes, the numbers are the keys' frames, each key once.
    std::vector<std::string> numbers;
    std::copy_if(texts.begin(), texts.end(), std::back_inserter(numbers), IsNumber);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{"0", "0", "15", "30.5", "45"}));
  }
}

}  // namespace
