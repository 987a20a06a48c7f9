#pragma once

#include <cairo.h>

#include <vector>

#include "render/render_scene.h"
#include "scene/live_scene.h"

namespace render {

// One drawn instant of a node; a key is drawn emphasised, with its axes.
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

// Draws the tracks on a white width x height picture: each node's cube at its samples as a
// fading trail seen from `view`, the path of its origin, and under them each node's track view
// strip from `start` to `end`.
void DrawMotion(cairo_t* cr, const std::vector<NodeTrack>& tracks, View view, int width, int height,
                TimeValue start, TimeValue end);

}  // namespace render
