/*
 * Divides the picture into view, legend and strips, working from the bottom up: the strips' height
 * is settled first, and the view and legend share what remains above them. Sizes are held at zero
 * or more, so a tiny picture yields empty boxes.
 */
#include "render/motion_layout.h"

#include <algorithm>
#include <cmath>

namespace render {
namespace {

constexpr double kGap = 12;
constexpr double kLabelledRow = 36, kLabelledBar = 20;
constexpr double kCompactRow = 15, kCompactBar = 12;

// For a budget of 170, 4 nodes take labelled rows (144). 10 nodes need 150 of the 154 left beside
// the axis, so all are compact; 11 would need 165, so 9 are shown, 2 hidden, and the height is 135
// + 16 + 16 = 167.
StripPanel StripsWithin(double budget, int nodes) {
  StripPanel panel;
  if (nodes * kLabelledRow <= budget) {
    panel.shown = nodes;
    panel.rowHeight = kLabelledRow, panel.barHeight = kLabelledBar;
    panel.labelsOnEach = true;
  } else {
    const double room = budget - kAxisRowHeight;
    const bool allFit = nodes * kCompactRow <= room;
    panel.shown =
        allFit ? nodes : std::max(0, int(std::floor((room - kNoteRowHeight) / kCompactRow)));
    panel.rowHeight = kCompactRow, panel.barHeight = kCompactBar;
  }
  panel.hidden = nodes - panel.shown;
  if (panel.shown == 0) return {};
  panel.box.h = panel.shown * panel.rowHeight + (panel.labelsOnEach ? 0 : kAxisRowHeight) +
                (panel.hidden > 0 ? kNoteRowHeight : 0);
  return panel;
}

}  // namespace

MotionLayout LayOutMotion(int width, int height, int nodes, bool strips, double legendWidth) {
  MotionLayout layout;
  const double inner = std::max(0.0, height - 2 * kPictureMargin);
  if (strips && nodes > 0) layout.strips = StripsWithin(std::floor(kStripShare * inner), nodes);
  StripPanel& panel = layout.strips;
  panel.box.x = kPictureMargin;
  panel.box.w = std::max(0.0, width - 2 * kPictureMargin);
  panel.box.y = height - kPictureMargin - panel.box.h;
  const double above = panel.box.h > 0 ? panel.box.y - kGap : height - kPictureMargin;
  // The gap is charged only with a legend: at width 800 and legend 118 the view is 638 wide and
  // the legend spans 666 to 784.
  const double legend = legendWidth > 0 ? legendWidth + kGap : 0;
  layout.view = {kPictureMargin, kPictureMargin, std::max(0.0, width - 2 * kPictureMargin - legend),
                 std::max(0.0, above - kPictureMargin)};
  layout.legend = {layout.view.Right() + kGap, kPictureMargin, std::max(0.0, legendWidth),
                   layout.view.h};
  return layout;
}

}  // namespace render
