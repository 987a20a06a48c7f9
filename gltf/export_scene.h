#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gltf/export_sampling.h"
#include "gltf/gltf_document.h"
#include "scene/live_scene.h"

namespace gltf_export {

// What `xfhost export` and Scene.export_gltf take; the names say how each caller spells the
// options in messages.
struct ExportSettings {
  std::vector<std::string> nodes;  // empty: every node
  std::string range;               // "T0:T1"; empty: first key to last key
  int64_t step = 0;                // 0: one frame
  bool frames = false;             // range and step count frames
  bool shiftToZero = false;
  bool flat = false;
  UpAxis up = UpAxis::kZ;
  int jobs = 1;
  std::string animation;
  struct {
    const char* range = "--range";
    const char* step = "--step";
    const char* shiftToZero = "--shift-to-zero";
  } names;
};

// What was exported, for the caller to report.
struct ExportSummary {
  size_t nodes = 0, samples = 0;
  int64_t start = 0, end = 0;  // ticks
  int64_t shift = 0;           // subtracted from every time in the file
  std::vector<FlatStray> strays;
};

// Samples the scene's chosen nodes into a document. False with `error` saying what is wrong
// (an unknown node, a bad range, too many samples, a value that cannot be written).
bool BuildExport(const LiveScene& scene, const ExportSettings& settings, GltfDocument& document,
                 ExportSummary& summary, std::string& error);

}  // namespace gltf_export
