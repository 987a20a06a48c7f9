#include "gltf/export_node_stream.h"

#include <cmath>
#include <deque>
#include <vector>

#include "gltf/export_svd3.h"

namespace gltf_export {
namespace {

// Samples kept while looking ahead for one whose singular values do not tie. A longer run of
// ties is looked through without keeping it, and those samples are evaluated again when their
// turn comes: memory stays bounded, and only such runs cost twice.
constexpr size_t kWindow = 1024;
// Samples of each channel gathered before they are written.
constexpr size_t kChunkSamples = 4096;

// One sample as the controller gives it, and its decomposition for the look-ahead.
struct Sampled {
  int64_t time = 0;
  Affine map;
  Svd3 raw;
};

// The node's map at `t` in glTF's axes; false when the controller gives one not finite.
bool Evaluate(const NodeExport& node, int64_t t, Affine& map) {
  const Matrix3 m = LiveScene::Evaluate(*node.node->controller, TimeValue(t));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (!std::isfinite(m.m[r][c])) return false;
  map = ToGltfAffine(m, node.up);
  return true;
}

bool Untied(const Sampled& s) {
  return !SingularValuesTie(s.raw.sigma);
}

enum class Put { kDone, kTooLarge, kUnwritten };

// A node's channels as floats, gathered sample by sample and written in chunks at each
// channel's place in the buffer.
class ChannelFloats {
 public:
  ChannelFloats(SampleSink& sink, const NodeExport& node) : sink_(sink) {
    for (const std::array<int64_t, 3>* glTFNode : {&node.outer, &node.inner})
      for (int path = 0; path < 3; ++path)
        if ((*glTFNode)[size_t(path)] >= 0)
          channels_.push_back({uint64_t((*glTFNode)[size_t(path)]), path == 1 ? 4 : 3, {}});
  }
  // The next sample's values, channel after channel, as doubles.
  Put Add(std::span<const double> values) {
    size_t k = 0;
    bool finite = true;
    for (Channel& channel : channels_)
      for (int c = 0; c < channel.components; ++c) {
        const float f = float(values[k++]);
        finite = finite && std::isfinite(f);
        channel.floats.push_back(f);
      }
    if (!finite) return Put::kTooLarge;
    return ++gathered_ < kChunkSamples || Flush() ? Put::kDone : Put::kUnwritten;
  }
  // Writes what is gathered; false when the sink failed or the export stops.
  bool Flush() {
    for (Channel& channel : channels_) {
      const uint64_t stride = uint64_t(channel.components) * sizeof(float);
      const auto* bytes = reinterpret_cast<const uint8_t*>(channel.floats.data());
      if (!sink_.WriteAt(channel.offset + first_ * stride,
                         {bytes, channel.floats.size() * sizeof(float)}))
        return false;
      channel.floats.clear();
    }
    first_ += gathered_;
    gathered_ = 0;
    return !sink_.Stopped();
  }

 private:
  struct Channel {
    uint64_t offset;
    int components;
    std::vector<float> floats;
  };
  SampleSink& sink_;
  std::vector<Channel> channels_;
  uint64_t first_ = 0;  // the index of the first sample gathered
  size_t gathered_ = 0;
};

// Says whether every sample from `at` on is finite, naming the first that is not: a motion
// that is not finite anywhere is what an export says before any value too large for a float.
void CheckFiniteFrom(const NodeExport& node, SampleClock::Cursor at, NodeOutcome& outcome) {
  for (Affine map; !at.Done(); at.Advance()) {
    if (Evaluate(node, at.Time(), map)) continue;
    outcome.error = NotFiniteMatrixMessage(node.node->name, at.Time());
    return;
  }
}

// Adds a sample's values; false, with the outcome said, where the export of the node ends.
bool Added(const NodeExport& node, ChannelFloats& floats, std::span<const double> values,
           int64_t time, const SampleClock::Cursor& unevaluated, NodeOutcome& outcome) {
  switch (floats.Add(values)) {
    case Put::kDone:
      return true;
    case Put::kUnwritten:
      outcome.unwritten = true;
      return false;
    case Put::kTooLarge:
      outcome.error = TooLargeForFloatMessage(node.node->name, time);
      CheckFiniteFrom(node, unevaluated, outcome);
      return false;
  }
  return false;
}

// The two-node form: each sample split by one ExactSplitter, ties looking ahead to the next
// sample whose values do not tie, as SplitSequence does.
class ExactStream {
 public:
  ExactStream(const NodeExport& node, const NodeStart& start, ChannelFloats& floats,
              NodeOutcome& outcome)
      : node_(node),
        floats_(floats),
        outcome_(outcome),
        next_(node.clock->Begin()),
        tiedUntil_(start.tiedUntil),
        ahead_(start.ahead) {}

  void Run() {
    for (; front_ < node_.samples; ++front_) {
      if (window_.empty() && !Push()) return;
      const Sampled& s = window_.front();
      const Mat3* ahead = nullptr;
      if (!Ahead(s, ahead)) return;
      ExactSample split;
      {
        const LentDecomposition lent(s.map.linear, s.raw);
        split = splitter_.Next(s.map, ahead);
      }
      const double values[] = {split.translation[0], split.translation[1], split.translation[2],
                               split.outer.x,        split.outer.y,        split.outer.z,
                               split.outer.w,        split.scale[0],       split.scale[1],
                               split.scale[2],       split.inner.x,        split.inner.y,
                               split.inner.z,        split.inner.w};
      if (!Added(node_, floats_, values, s.time, next_, outcome_)) return;
      window_.pop_front();
    }
  }

 private:
  // Evaluates and decomposes the sample at `at`; false, with the error said, when the
  // controller's matrix is not finite.
  bool Sample(const SampleClock::Cursor& at, Sampled& s) {
    s.time = at.Time();
    if (!Evaluate(node_, s.time, s.map)) {
      outcome_.error = NotFiniteMatrixMessage(node_.node->name, s.time);
      return false;
    }
    s.raw = SingularValueDecomposition(s.map.linear);
    return true;
  }
  bool Push() {
    window_.emplace_back();
    if (!Sample(next_, window_.back())) return false;
    next_.Advance();
    return true;
  }
  // Where the front's values tie, the vectors of the next sample whose values do not.
  bool Ahead(const Sampled& s, const Mat3*& ahead) {
    if (Untied(s)) {
      ahead = &s.raw.v;
      return true;
    }
    if (front_ >= tiedUntil_ && !FindUntied()) return false;
    ahead = ahead_ ? &*ahead_ : nullptr;
    return true;
  }
  bool Found(uint64_t index, const Mat3* v) {
    tiedUntil_ = index;
    ahead_.reset();
    if (v) ahead_ = *v;
    return true;
  }
  // In the window first, then evaluating on into its room, then beyond it without keeping.
  bool FindUntied() {
    for (size_t k = 1; k < window_.size(); ++k)
      if (Untied(window_[k])) return Found(front_ + k, &window_[k].raw.v);
    while (front_ + window_.size() < node_.samples && window_.size() < kWindow) {
      if (!Push()) return false;
      const Sampled& last = window_.back();
      if (Untied(last)) return Found(front_ + window_.size() - 1, &last.raw.v);
    }
    SampleClock::Cursor at = next_;
    for (uint64_t i = front_ + window_.size(); i < node_.samples; ++i, at.Advance()) {
      Sampled probe;
      if (!Sample(at, probe)) return false;
      if (Untied(probe)) return Found(i, &probe.raw.v);
    }
    return Found(node_.samples, nullptr);
  }

  const NodeExport& node_;
  ChannelFloats& floats_;
  NodeOutcome& outcome_;
  ExactSplitter splitter_;
  std::deque<Sampled> window_;  // evaluated and not yet split, from sample `front_` on
  SampleClock::Cursor next_;    // the next time to evaluate into the window
  uint64_t front_ = 0;
  uint64_t tiedUntil_;  // the tied samples before this look ahead to `ahead_`
  std::optional<Mat3> ahead_;
};

// The one-node form, and how far it strays from the motion at worst.
void RunFlat(const NodeExport& node, ChannelFloats& floats, NodeOutcome& outcome) {
  FlatSplitter splitter;
  FlatStray worst{node.node->name, 0, 0};
  double worstShare = 0;
  for (SampleClock::Cursor at = node.clock->Begin(); !at.Done();) {
    Affine map;
    const int64_t time = at.Time();
    if (!Evaluate(node, time, map)) {
      outcome.error = NotFiniteMatrixMessage(node.node->name, time);
      return;
    }
    at.Advance();
    const FlatSample s = splitter.Next(map);
    const double values[] = {s.translation[0], s.translation[1], s.translation[2], s.rotation.x,
                             s.rotation.y,     s.rotation.z,     s.rotation.w,     s.scale[0],
                             s.scale[1],       s.scale[2]};
    if (!Added(node, floats, values, time, at, outcome)) return;
    const double share = s.residual / (1 + LargestEntry(map));
    if (share > worstShare) worstShare = share, worst = {node.node->name, time, s.residual};
  }
  if (worstShare > kFlatTolerance) outcome.stray = worst;
}

}  // namespace

NodeStart FirstSample(const NodeExport& node) {
  NodeStart start;
  SampleClock::Cursor at = node.clock->Begin();
  Affine first;
  if (!Evaluate(node, at.Time(), first)) return start;  // the export fails there
  if (node.flat) {
    start.flat = FlatSplitter().Next(first);
    return start;
  }
  const Svd3 raw = SingularValueDecomposition(first.linear);
  const Mat3* ahead = &raw.v;
  if (SingularValuesTie(raw.sigma)) {
    start.tiedUntil = node.samples;
    for (uint64_t i = 1; i < node.samples; ++i) {
      at.Advance();
      Affine map;
      if (!Evaluate(node, at.Time(), map)) {  // the export fails there
        start.tiedUntil = i;
        break;
      }
      const Svd3 next = SingularValueDecomposition(map.linear);
      if (SingularValuesTie(next.sigma)) continue;
      start.tiedUntil = i;
      start.ahead = next.v;
      break;
    }
    ahead = start.ahead ? &*start.ahead : nullptr;
  }
  const LentDecomposition lent(first.linear, raw);
  start.exact = ExactSplitter().Next(first, ahead);
  return start;
}

NodeOutcome StreamNode(const NodeExport& node, const NodeStart& start, SampleSink& sink) {
  NodeOutcome outcome;
  ChannelFloats floats(sink, node);
  if (node.flat)
    RunFlat(node, floats, outcome);
  else
    ExactStream(node, start, floats, outcome).Run();
  if (outcome.error.empty() && !outcome.unwritten && !floats.Flush()) outcome.unwritten = true;
  return outcome;
}

}  // namespace gltf_export
