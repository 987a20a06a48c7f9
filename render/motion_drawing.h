#pragma once

#include <cairo.h>

#include <vector>

#include "render/render_scene.h"
#include "render/text_labels.h"
#include "scene/live_scene.h"

namespace render {

// One drawn instant of a node; a key is drawn emphasised, with its axes and its frame.
struct Sample {
  TimeValue time;
  Matrix3 value;
  bool key;
};

// A node and its samples in time order.
struct NodeTrack {
  const LiveScene::Node* node;
  std::vector<Sample> samples;
};

// The times a picture shows, and how they count in frames.
struct MotionTimes {
  TimeValue start = 0, end = 0;
  int ticksPerFrame = 160;
};

// Draws the tracks on a white width x height picture: a ground grid, each node's path from
// light to dark as time runs with arrows, a few faint cubes between its keys and its key poses
// with their axes and frame numbers, seen from `view`; a legend of the nodes in their colours
// beside it, and under both (with `strips`) the nodes' track view strips from `start` to `end`
// over a frame axis. The text goes to `text`, for the caller to draw or write.
void DrawMotion(cairo_t* cr, const std::vector<NodeTrack>& tracks, View view, int width, int height,
                bool strips, const MotionTimes& times, TextLabels& text);

}  // namespace render
