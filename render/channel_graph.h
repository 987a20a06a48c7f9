#pragma once

#include <cairo.h>

#include <vector>

#include "render/motion_channels.h"
#include "render/motion_drawing.h"
#include "render/text_labels.h"

namespace render {

// A node's channels over time: sample times in order, which of them are keys, and its plots.
struct GraphTrack {
  const LiveScene::Node* node;
  std::vector<TimeValue> times;
  std::vector<bool> keys;
  std::vector<ChannelPlot> plots;
};

// One panel per node, each with its plots side by side: the channels against time, frames
// along the bottom and values up the side, the keys marked. The panels keep a readable size,
// in as many columns as leave each plot wide enough; nodes beyond those that fit are counted
// in a note at the foot.
struct GraphLayout;
void DrawChannelGraphs(cairo_t* cr, const std::vector<GraphTrack>& tracks,
                       const GraphLayout& layout, int height, const MotionTimes& times,
                       TextLabels& text);

// Where the panels go: the first `shown` nodes, row by row in `columns` columns.
struct GraphLayout {
  int columns = 1, shown = 0;
  double panelWidth = 0, panelHeight = 0;
};
GraphLayout LayOutGraphs(int width, int height, int nodes, int plotsPerPanel);

}  // namespace render
