#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "scene/live_scene.h"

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
// fading trail seen from `viewName` (iso, top, front or side), the path of its origin, and
// under them each node's track view strip from `start` to `end`.
void DrawMotion(cairo_t* cr, const std::vector<NodeTrack>& tracks, const std::string& viewName,
                int width, int height, TimeValue start, TimeValue end);
