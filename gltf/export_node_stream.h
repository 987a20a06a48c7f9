#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "gltf/export_axes.h"
#include "gltf/export_exact_split.h"
#include "gltf/export_flat_split.h"
#include "gltf/export_sample_clock.h"
#include "gltf/export_sampling.h"
#include "scene/live_scene.h"

namespace gltf_export {

// Where the samples go: bytes at offsets in the glTF buffer, from any thread.
class SampleSink {
 public:
  virtual ~SampleSink() = default;
  // False when the bytes cannot be written.
  virtual bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes) = 0;
  // Whether the export should stop: a stop was asked for, or another node failed.
  virtual bool Stopped() const = 0;
};

// How one node is exported: its splits and where its channels lie in the buffer (for each of
// its glTF nodes, the offsets of translation, rotation and scale; -1 for none).
struct NodeExport {
  const LiveScene::Node* node = nullptr;
  const SampleClock* clock = nullptr;
  uint64_t samples = 0;
  UpAxis up = UpAxis::kZ;
  bool flat = false;
  std::array<int64_t, 3> outer{-1, -1, -1}, inner{-1, -1, -1};
};

// A node's first sample, which the document's JSON needs before any sample is written, and
// what finding it learnt of the look-ahead: where the first sample's values tie, the samples
// before `tiedUntil` all tie and look ahead to `ahead` (none: no sample after them unties).
struct NodeStart {
  ExactSample exact;
  FlatSample flat;
  uint64_t tiedUntil = 0;
  std::optional<Mat3> ahead;
};
NodeStart FirstSample(const NodeExport& node);

// Why a node's samples stopped short: `error` for a motion glTF cannot hold, `unwritten` when
// the sink failed or stopped.
struct NodeOutcome {
  std::string error;
  bool unwritten = false;
  std::optional<FlatStray> stray;
};

// Evaluates the node at every time, splits each sample as SampleNodes does (one decomposition
// a sample: the look-ahead lends its decompositions to the split) and writes the channels'
// floats to `sink`. Memory stays within a window of samples and a chunk of floats per channel
// whatever the number of samples.
NodeOutcome StreamNode(const NodeExport& node, const NodeStart& start, SampleSink& sink);

}  // namespace gltf_export
