// `xfhost render --graph`: the channels against time, one panel per node, in PNG and SVG.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/svg_text.h"
#include "xfhost/test_scene.h"

namespace {

// At the default 160 ticks a frame the keys fall on frames 0, 10 and 30. The three nodes share the
// same keys, so the expected counts are plain multiples of three.
std::string ThreeNodeScene(const ScratchDir& dir) {
  std::vector<TestNode> nodes;
  for (const char* name : {"first", "second", "third"})
    nodes.push_back(
        {name,
         "Smooth Transform",
         "constant",
         "constant",
         {{0, Identity()}, {1600, Translation(1, 2, 0)}, {4800, Translation(0, 1, 3)}}});
  return dir.Write("scene.json", SceneJson(nodes).dump());
}

// Compares whole texts, so the title "translation" is not counted in "row 3: translation".
size_t Count(const std::vector<std::string>& texts, const std::string& text) {
  return size_t(std::count(texts.begin(), texts.end(), text));
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The first case gives --graph alone and gets the matrix's four rows. The last one repeats shear
// and has a space after a comma, and still gets one plot for each of the two channels, in the
// order first named.
TEST(XfhostRenderGraph, OnePanelPerNodeWithAPlotPerChannelSetAndLabelledAxes) {
  const struct {
    std::vector<std::string> channels;  // the option's arguments
    std::vector<std::string> titles;
  } cases[] = {
      {{}, {"row 0: image of x", "row 1: image of y", "row 2: image of z", "row 3: translation"}},
      {{"--channels", "translation,rotation"}, {"translation", "rotation angle (degrees)"}},
      {{"--channels", "shear, scale,shear"}, {"shear", "scale"}},
  };
  ScratchDir dir;
  const std::string scene = ThreeNodeScene(dir);
  for (const auto& c : cases) {
    // Element 0 is the option's name, so element 1 is the channel list that labels the case.
    SCOPED_TRACE(c.channels.empty() ? "the matrix" : c.channels[1]);
    std::vector<std::string> arguments = {"render", scene, "-o", dir / "graph.svg", "--graph"};
    arguments.insert(arguments.end(), c.channels.begin(), c.channels.end());
    const XfhostRun run = RunXfhost(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = ReadText(dir / "graph.svg");
    const std::vector<std::string> texts = SvgTexts(svg);
    // Three nodes times the titles of the case: 12 plots for the matrix, 6 for two channels. The
    // names count once all the same, because a panel holds the plots of one node.
    const size_t plots = 3 * c.titles.size();
    for (const char* name : {"first", "second", "third"}) EXPECT_EQ(Count(texts, name), 1u) << name;
    for (const std::string& title : c.titles) EXPECT_EQ(Count(texts, title), 3u) << title;
    EXPECT_EQ(Count(texts, "frame"), plots);  // each plot's time axis
    // Frames along the bottom and values up the side: at least two of each per plot.
    EXPECT_GE(size_t(std::count_if(texts.begin(), texts.end(),
                                   [](const std::string& t) {
                                     // Any text made purely of digits, minus signs and dots passes
                                     // for an axis label. Two frames and two values per plot give
                                     // the factor 4, so the matrix case needs at least 48.
                                     return !t.empty() && t.find_first_not_of("-0123456789.") ==
                                                              std::string::npos;
                                   })),
              4 * plots);
    EXPECT_EQ(Occurrences(svg, "stroke-dasharray"), plots);  // the keys, marked in every plot
  }
}

TEST(XfhostRenderGraph, APngOfTheAskedSize) {
  ScratchDir dir;
  const XfhostRun run = RunXfhost(
      {"render", ThreeNodeScene(dir), "-o", dir / "graph.png", "--graph", "--size", "800x600"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> png = ReadBytes(dir / "graph.png");
  // The reads below reach byte 23, the last of the height.
  ASSERT_GT(png.size(), 24u);
  // Byte 0 of the PNG signature is not a letter, so the name is read from bytes 1 to 3.
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  const auto word = [&](size_t at) {
    // PNG stores its numbers with the highest byte first: 800 arrives as 0, 0, 3, 32, which is 3 *
    // 256 + 32.
    return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
  };
  EXPECT_EQ(word(16), 800);  // the header's width and height
  EXPECT_EQ(word(20), 600);
}

// Covers an unknown channel, a trailing comma, an empty list, and options that need or exclude
// each other.
TEST(XfhostRenderGraph, BadChannelsAreRefusedAndNothingIsWritten) {
  const struct {
    std::vector<std::string> options;
    const char* message;  // part of it
  } cases[] = {
      {{"--graph", "--channels", "rotate"},
       "--channels: expected a comma-separated list of matrix, translation, rotation, scale and "
       "shear, got \"rotate\""},
      {{"--graph", "--channels", "translation,"}, "got \"translation,\""},
      {{"--graph", "--channels", ""}, "got \"\""},
      {{"--channels", "rotation"}, "--channels requires --graph"},
      {{"--graph", "--no-strips"}, "--graph excludes --no-strips"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // A new folder for each case, so that the listing at the end shows what this one run left
    // behind.
    ScratchDir dir;
    std::vector<std::string> arguments = {"render", ThreeNodeScene(dir), "-o", dir / "graph.svg"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const XfhostRun run = RunXfhost(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The scene is the sole file left, so the refusal came without even an empty or partial
    // graph.svg.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"scene.json"});
  }
}

}  // namespace
