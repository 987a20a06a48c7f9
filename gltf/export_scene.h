#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gltf/export_sampling.h"
#include "gltf/gltf_document.h"
#include "scene/live_scene.h"

namespace gltf_export {

// Both ends of the time to export, in frames or ticks as ExportSettings::frames says.
struct ExportRange {
  int64_t first = 0, last = 0;
};

// What `xfhost export` and Scene.export_gltf take.
struct ExportSettings {
  std::vector<std::string> nodes;    // empty: every node
  std::optional<ExportRange> range;  // none: first key to last key
  int64_t step = 0;                  // 0: one frame
  bool frames = false;               // range and step count frames
  bool shiftToZero = false;          // a range that starts before tick 0 starts at glTF time 0
  bool flat = false;
  UpAxis up = UpAxis::kZ;
  int jobs = 1;
  std::string animation;
};

// More samples than this make files nobody can play; a coarser step is what was meant.
constexpr int64_t kMaxSamples = 1000000;

// Why nothing was exported, for each host to say in its own words, naming its own spelling of
// the options, and to turn into its exit status or exception.
enum class ExportFailure {
  kUnknownNode,        // a name among the nodes names none of the scene's
  kRangeOutsideTicks,  // the range ends before it starts, or leaves the 32-bit ticks
  kNegativeTime,       // the range starts before tick 0, and shiftToZero is off
  kTooManySamples,     // more than kMaxSamples: the step is too fine for the range
  kUnwritableMotion,   // glTF cannot hold the motion: times or values (the message says which)
};
struct ExportError {
  ExportFailure kind = ExportFailure::kUnwritableMotion;
  std::string message;  // what is wrong, naming no option
};

// What was exported, for the caller to report.
struct ExportSummary {
  size_t nodes = 0, samples = 0;
  int64_t start = 0, end = 0;  // ticks
  int64_t shift = 0;           // subtracted from every time in the file
  std::vector<FlatStray> strays;
};

// Samples the scene's chosen nodes into a document. False with `error` saying what is wrong.
bool BuildExport(const LiveScene& scene, const ExportSettings& settings, GltfDocument& document,
                 ExportSummary& summary, ExportError& error);

// The steps of BuildExport that a streamed export shares. The range in ticks and the step
// (summary.start, end and shift set), or false with `error`:
bool ResolveExportRange(const ExportSettings& settings, int ticksPerFrame,
                        const std::vector<int64_t>& keys, ExportSummary& range, int64_t& step,
                        ExportError& error);
// Every key time of the nodes, ascending.
std::vector<int64_t> ExportKeyTimes(const std::vector<const LiveScene::Node*>& nodes);

}  // namespace gltf_export
