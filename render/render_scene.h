#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/motion_channels.h"
#include "scene/live_scene.h"

namespace render {

enum class PictureFormat { kPng, kSvg };
enum class View { kIso, kTop, kFront, kSide };  // iso: isometric with z up

// The sides of a picture, in pixels, that the hosts take.
constexpr int kMinPictureSide = 64;
constexpr int kMaxPictureSide = 8192;

// A picture of the motion: a unit cube with its axes along each node's path, the keys
// emphasised and labelled with their frames, and under it each node's track view strip as its
// controller draws it. With `graph`, the channels of `channels` against time instead, one panel
// per node.
struct PictureSettings {
  std::vector<std::string> nodes;  // empty: every node
  bool hasRange = false;
  TimeValue start = 0, end = 0;  // ticks, start <= end; default: the key range of the nodes
  View view = View::kIso;
  bool strips = true;  // the track view strips under the view
  bool graph = false;
  std::vector<ChannelSet> channels = {ChannelSet::kMatrix};
  int width = 960, height = 720;
  PictureFormat format = PictureFormat::kPng;
};

// Why no picture was made, for each host to say in its own words and exit status or exception.
enum class RenderFailure {
  kUnknownNode,  // a name among the nodes names none of the scene's
  kCannotDraw,   // the drawing library failed
};
struct RenderError {
  RenderFailure kind = RenderFailure::kCannotDraw;
  std::string message;  // what is wrong, without the file's name
};

// The format a file name's extension asks for, in any case. False with `error` naming the
// path and the extensions taken.
bool PictureFormatOf(const std::string& path, PictureFormat& format, std::string& error);
// The view called `name` (iso, top, front or side); false for any other name.
bool ViewNamed(const std::string& name, View& view);

// Draws the picture and encodes it into `bytes`, for the caller to write where it writes
// files. False with `error` saying what is wrong.
bool RenderPicture(const LiveScene& scene, const PictureSettings& settings,
                   std::vector<uint8_t>& bytes, RenderError& error);

}  // namespace render
