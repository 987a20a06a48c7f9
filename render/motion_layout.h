#pragma once

#include "render/view_projection.h"

namespace render {

// The track view strips under the view. They take at most a share of the picture's height
// (kStripShare), so that the view keeps the rest for any number of nodes: all strips with
// their own frame labels when they fit, else compact strips over one shared axis, else as
// many compact strips as fit and a note of the rest.
struct StripPanel {
  Box box;  // of no height without strips
  int shown = 0;
  int hidden = 0;  // nodes after the shown ones, without a strip
  double rowHeight = 0;
  double barHeight = 0;
  bool labelsOnEach = false;  // else one labelled axis under the last strip
};
inline constexpr double kStripShare = 0.3;

// Where the parts of the motion picture go: the view, the legend to its right and the strips
// under both.
struct MotionLayout {
  Box view;
  Box legend;
  StripPanel strips;
};
MotionLayout LayOutMotion(int width, int height, int nodes, bool strips, double legendWidth);

// Room for the labels of one shared axis, and for a note under the strips.
inline constexpr double kAxisRowHeight = 16;
inline constexpr double kNoteRowHeight = 16;
inline constexpr double kPictureMargin = 16;

}  // namespace render
