#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/live_scene.h"

// A picture of the motion: a unit cube with its axes drawn at sampled times as a fading trail,
// the keys emphasised, and under it each node's track view strip as its controller draws it.
struct RenderOptions {
  std::string output;              // .png or .svg: the format, and the file named in messages
  std::vector<std::string> nodes;  // empty: every node
  bool hasRange = false;
  TimeValue start = 0, end = 0;  // ticks; default: the key range of the nodes
  std::string view = "iso";      // iso, top, front or side
  int width = 960, height = 720;
};

// Draws the picture and encodes it into `bytes`, for the caller to write where it writes
// files. False with `error` saying what is wrong.
bool RenderScene(const LiveScene& scene, const RenderOptions& options, std::vector<uint8_t>& bytes,
                 std::string& error);
