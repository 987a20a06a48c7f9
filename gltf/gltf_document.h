#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gltf/export_axes.h"

namespace gltf_export {

// One glTF node of an export and its sampled channels, one entry per sample time; an empty
// channel is not animated and keeps glTF's default.
struct GltfNode {
  std::string name;
  int parent = -1;  // index among the document's nodes, or -1 for a root
  bool mesh = false;
  std::vector<float> translations;  // 3 per sample
  std::vector<float> rotations;     // 4 per sample: x, y, z, w
  std::vector<float> scales;        // 3 per sample
  // On the glTF node that stands for a scene node: the ticks of its keys that the samples
  // reach, in its extras, so that a viewer can mark them.
  std::optional<std::vector<int64_t>> keyTicks;
};

// One scene and one animation, LINEAR throughout; every node that has a mesh shows the cube.
struct GltfDocument {
  std::string animation;
  std::vector<float> seconds;
  std::vector<GltfNode> nodes;  // parents before their children
  UpAxis up = UpAxis::kZ;
  int ticksPerFrame = 160;         // with 4800 ticks a second, the frame rate in the scene's extras
  int64_t timeZeroTick = 0;        // the tick at glTF time 0, in the scene's extras too
  std::vector<std::string> notes;  // what the export changed, for the person who asked for it
};

// The file's bytes: the binary container, or JSON with the buffer embedded as a data URI.
// False with `error` naming `path` when the glTF library cannot write them.
bool GltfBytes(const GltfDocument& document, const std::string& path, bool binary,
               std::vector<uint8_t>& bytes, std::string& error);

}  // namespace gltf_export
