// The motion picture's layout keeps the view for any number of nodes.

#include <gtest/gtest.h>

#include <string>

#include "render/motion_layout.h"

namespace render {
namespace {

// Lays out pictures of several sizes and node counts, then checks that the view, the legend and
// the picture's right edge follow each other without overlap and that the strips stay within their
// share of the height. Each case also states whether all, some or none of the nodes get a strip,
// which selects the checks on the counts.
TEST(MotionLayout, TheStripsNeverTakeTheView) {
  enum Strips { kNone, kAll, kSome };
  const struct {
    int width, height, nodes;
    Strips strips;  // which nodes get a strip
  } cases[] = {
      {960, 720, 1, kAll},      {960, 720, 2, kAll},  {960, 720, 12, kAll},  {960, 720, 60, kSome},
      {1920, 1080, 200, kSome}, {320, 200, 3, kSome}, {960, 720, 60, kNone}, {960, 720, 0, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nodes) + " nodes in " + std::to_string(c.width) + "x" +
                 std::to_string(c.height) + (c.strips == kNone ? " without strips" : ""));
    const MotionLayout layout = LayOutMotion(c.width, c.height, c.nodes, c.strips != kNone, 120);
    const StripPanel& panel = layout.strips;
    EXPECT_LE(panel.box.h, kStripShare * c.height);
    EXPECT_LE(layout.view.Right(), layout.legend.x);
    EXPECT_LE(layout.legend.Right(), c.width);
    switch (c.strips) {
      case kNone:
        // Without strips the panel takes no height, and the view reaches down to the bottom
        // margin.
        EXPECT_EQ(panel.box.h, 0);
        EXPECT_EQ(layout.view.Bottom(), c.height - kPictureMargin);
        break;
      case kAll:
        EXPECT_EQ(panel.shown, c.nodes);
        EXPECT_EQ(panel.hidden, 0);
        break;
      case kSome:
        EXPECT_GT(panel.shown, 0);
        EXPECT_GT(panel.hidden, 0);
        // Nodes that do not fit are counted as hidden, so none is lost between the two numbers.
        EXPECT_EQ(panel.shown + panel.hidden, c.nodes);
        break;
    }
    // The checks below compare the view and rows with a panel that has strips in it.
    if (panel.shown == 0) continue;
    EXPECT_LT(layout.view.Bottom(), panel.box.y);
    EXPECT_GE(layout.view.h, (1 - kStripShare) * c.height - 3 * kPictureMargin);
    EXPECT_GE(panel.barHeight, 11);  // the controller's key dots are 10 pixels high
    // Rows are stacked from the top of the panel, so the last one shown must end inside it.
    EXPECT_LE(panel.box.y + panel.shown * panel.rowHeight, panel.box.Bottom());
  }
}

}  // namespace
}  // namespace render
