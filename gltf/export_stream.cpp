#include "gltf/export_stream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include "gltf/base64.h"
#include "gltf/export_buffer_plan.h"
#include "gltf/export_node_stream.h"
#include "gltf/export_sample_clock.h"
#include "gltf/export_sampling.h"
#include "gltf/export_times.h"
#include "host/scratch_file.h"
#include "scene/evaluate_together.h"
#include "scene/node_jobs.h"

namespace gltf_export {
namespace {

// Bytes read back from a scratch file at a time: a multiple of 3, so that each block's base64
// is that part of the whole.
constexpr size_t kCopyBlock = 3 << 18;
// Times written at a time.
constexpr size_t kTimesChunk = 16384;

// What BuildExport works out before it samples, but no list of the times.
struct Plan {
  std::vector<const LiveScene::Node*> nodes;
  std::vector<int64_t> keys;
  int64_t step = 1;
  uint64_t samples = 0;
  int64_t last = 0;  // the last time, in ticks
};

bool MakePlan(const LiveScene& scene, const ExportSettings& settings, Plan& plan,
              ExportSummary& summary, ExportError& error) {
  if (!scene.FindNodes(settings.nodes, plan.nodes, error.message)) {
    error.kind = ExportFailure::kUnknownNode;
    return false;
  }
  plan.keys = ExportKeyTimes(plan.nodes);
  if (!ResolveExportRange(settings, scene.TicksPerFrame(), plan.keys, summary, plan.step, error))
    return false;
  if ((summary.end - summary.start) / plan.step + 1 + int64_t(plan.keys.size()) > kMaxSamples) {
    error = {ExportFailure::kTooManySamples,
             "more than " + std::to_string(kMaxSamples) + " samples"};
    return false;
  }
  return true;
}

// Counts the samples, and refuses two that glTF's float seconds cannot tell apart.
bool CountSamples(const SampleClock& clock, int64_t shift, Plan& plan, ExportError& error) {
  for (SampleClock::Cursor at = clock.Begin(); !at.Done(); at.Advance()) {
    const int64_t t = at.Time();
    if (plan.samples > 0 && !(GltfSeconds(t - shift) > GltfSeconds(plan.last - shift))) {
      error = {ExportFailure::kUnwritableMotion,
               "times " + std::to_string(plan.last) + " and " + std::to_string(t) +
                   " ticks are the same glTF time in float seconds"};
      return false;
    }
    plan.last = t;
    ++plan.samples;
  }
  return true;
}

void Put(std::vector<float>& channel, std::initializer_list<double> values, int copies) {
  for (int c = 0; c < copies; ++c)
    for (double x : values) channel.push_back(float(x));
}

// Gives each node of the document its first sample, `copies` times over.
void AddSamples(const std::vector<NodeStart>& starts, bool flat, int copies,
                GltfDocument& document) {
  for (size_t n = 0; n < starts.size(); ++n) {
    GltfNode& outer = document.nodes[flat ? n : 2 * n];
    if (flat) {
      const FlatSample& s = starts[n].flat;
      Put(outer.translations, {s.translation[0], s.translation[1], s.translation[2]}, copies);
      Put(outer.rotations, {s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w}, copies);
      Put(outer.scales, {s.scale[0], s.scale[1], s.scale[2]}, copies);
      continue;
    }
    const ExactSample& s = starts[n].exact;
    Put(outer.translations, {s.translation[0], s.translation[1], s.translation[2]}, copies);
    Put(outer.rotations, {s.outer.x, s.outer.y, s.outer.z, s.outer.w}, copies);
    Put(outer.scales, {s.scale[0], s.scale[1], s.scale[2]}, copies);
    Put(document.nodes[2 * n + 1].rotations, {s.inner.x, s.inner.y, s.inner.z, s.inner.w}, copies);
  }
}

// The buffer's place: the file itself past its JSON chunk, or a scratch file read back at the
// end. Shared by the nodes' threads; the first write that fails stops them all.
class BufferSink {
 public:
  BufferSink(OutputStream& out, ScratchFile* scratch, uint64_t base)
      : out_(out), scratch_(scratch), base_(base) {}
  bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
    if (!scratch_) return out_.WriteAt(base_ + offset, bytes) || Abandon(0);
    return scratch_->WriteAt(offset, bytes) || Abandon(errno ? errno : EIO);
  }
  // The reason a write to the scratch file failed, 0 for none.
  int ScratchFailure() const { return scratchFailure_; }
  bool Abandoned() const { return abandoned_ || out_.Stopped(); }
  bool Abandon(int scratchFailure) {
    if (scratchFailure != 0) scratchFailure_ = scratchFailure;
    abandoned_ = true;
    return false;
  }
  // Node `node` may stop once a node before it failed: the export says that node's error.
  bool EarlierNodeFailed(size_t node) const { return firstFailed_ < node; }
  void Failed(size_t node) {
    size_t first = firstFailed_;
    while (node < first && !firstFailed_.compare_exchange_weak(first, node)) {
    }
  }

 private:
  OutputStream& out_;
  ScratchFile* scratch_;
  uint64_t base_;
  std::atomic<bool> abandoned_{false};
  std::atomic<int> scratchFailure_{0};
  std::atomic<size_t> firstFailed_{SIZE_MAX};
};

// One node's view of the buffer.
class NodeSink : public SampleSink {
 public:
  NodeSink(BufferSink& buffer, size_t node) : buffer_(buffer), node_(node) {}
  bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
    return buffer_.WriteAt(offset, bytes);
  }
  bool Stopped() const override { return buffer_.Abandoned() || buffer_.EarlierNodeFailed(node_); }

 private:
  BufferSink& buffer_;
  size_t node_;
};

std::span<const uint8_t> Bytes(const void* data, size_t size) {
  return {static_cast<const uint8_t*>(data), size};
}

void AppendU32(std::string& out, uint32_t value) {
  for (int k = 0; k < 4; ++k) out += char((value >> (8 * k)) & 0xff);
}

// The binary container's header, its JSON chunk, padded with spaces, and the head of its
// binary chunk, whose bytes follow.
std::string GlbHead(const BufferPlan& plan) {
  const std::string& json = plan.json;
  const uint32_t jsonLength = uint32_t((json.size() + 3) / 4 * 4);
  const uint32_t binLength = uint32_t(plan.length);  // a multiple of 4 already
  std::string head = "glTF";
  AppendU32(head, 2);
  AppendU32(head, 12 + 8 + jsonLength + 8 + binLength);
  AppendU32(head, jsonLength);
  AppendU32(head, 0x4E4F534A);  // "JSON"
  head += json;
  head.append(jsonLength - json.size(), ' ');
  AppendU32(head, binLength);
  AppendU32(head, 0x004E4942);  // "BIN"
  return head;
}

// The bytes that do not depend on the samples, and the times in glTF's float seconds.
bool WriteFixedAndTimes(const BufferPlan& plan, const SampleClock& clock, int64_t shift,
                        BufferSink& sink) {
  for (const auto& [offset, bytes] : plan.fixed)
    if (!sink.WriteAt(offset, bytes)) return false;
  std::vector<float> seconds;
  uint64_t written = 0;
  for (SampleClock::Cursor at = clock.Begin(); !at.Done();) {
    seconds.push_back(GltfSeconds(at.Time() - shift));
    at.Advance();
    if (seconds.size() < kTimesChunk && !at.Done()) continue;
    if (!sink.WriteAt(plan.timesOffset + written * sizeof(float),
                      Bytes(seconds.data(), seconds.size() * sizeof(float))))
      return false;
    written += seconds.size();
    seconds.clear();
  }
  return !sink.Abandoned();
}

// The scratch file's buffer into the file, in order: raw after the container's head, or as
// base64 inside the JSON text. False when writing failed or a stop came, or with `readFailure`
// set when the scratch file could not be read.
bool CopyScratch(const BufferPlan& plan, bool binary, ScratchFile& scratch, OutputStream& out,
                 int& readFailure) {
  const std::string head = binary ? GlbHead(plan) : plan.json.substr(0, plan.bufferAt);
  if (!out.Write(Bytes(head.data(), head.size()))) return false;
  std::vector<uint8_t> block(kCopyBlock);
  std::string text;
  for (uint64_t at = 0; at < plan.length; at += kCopyBlock) {
    const std::span<uint8_t> read(block.data(),
                                  size_t(std::min<uint64_t>(kCopyBlock, plan.length - at)));
    if (!scratch.ReadAt(at, read)) {
      readFailure = errno ? errno : EIO;
      return false;
    }
    if (out.Stopped()) return false;
    text.clear();
    if (!binary) AppendBase64(read, text);
    if (!out.Write(binary ? read : Bytes(text.data(), text.size()))) return false;
  }
  if (binary) return true;
  const std::string tail = plan.json.substr(plan.bufferAt) + "\n";
  return out.Write(Bytes(tail.data(), tail.size()));
}

// Every node's samples into the buffer, the nodes on `jobs` threads. False when the export
// failed (`error` says where, as one thread would) or was abandoned.
bool StreamNodes(const std::vector<NodeExport>& nodes, const std::vector<NodeStart>& starts,
                 int jobs, BufferSink& sink, std::vector<FlatStray>& strays, std::string& error) {
  std::vector<NodeOutcome> outcomes(nodes.size());
  ForEachIndex(nodes.size(), jobs, [&](size_t n) {
    NodeSink view(sink, n);
    outcomes[n] = StreamNode(nodes[n], starts[n], view);
    if (!outcomes[n].error.empty()) sink.Failed(n);
  });
  for (const NodeOutcome& outcome : outcomes) {
    if (!outcome.error.empty()) {
      error = outcome.error;
      return false;
    }
    if (outcome.unwritten) sink.Abandon(0);
    if (outcome.stray) strays.push_back(*outcome.stray);
  }
  return !sink.Abandoned();
}

// Every node's first sample, the nodes on `jobs` threads, a few at a time: the decompositions
// they make at the first time `start` are made together, and kept for their streams.
void FirstSamples(const ModuleLibrary& module, const std::vector<NodeExport>& nodes,
                  TimeValue start, int jobs, std::vector<NodeStart>& starts) {
  const size_t together = NodesTogether(nodes.size(), jobs);
  ForEachIndex((nodes.size() + together - 1) / together, jobs, [&](size_t g) {
    const size_t first = g * together, last = std::min(nodes.size(), first + together);
    std::vector<Control*> controllers;
    for (size_t n = first; n < last; ++n) controllers.push_back(nodes[n].node->controller.get());
    std::vector<TimeValue> times;
    if (controllers.size() > 1) PrepareAt(module, controllers, start, times);
    for (size_t n = first; n < last; ++n) starts[n] = FirstSample(nodes[n]);
  });
}

std::vector<NodeExport> NodeExports(const Plan& plan, const SampleClock& clock,
                                    const ExportSettings& settings, const BufferPlan& buffer) {
  std::vector<NodeExport> nodes;
  for (size_t n = 0; n < plan.nodes.size(); ++n) {
    NodeExport node{plan.nodes[n], &clock, plan.samples, settings.up, settings.flat};
    node.outer = buffer.channels[settings.flat ? n : 2 * n];
    if (!settings.flat) node.inner = buffer.channels[2 * n + 1];
    nodes.push_back(node);
  }
  return nodes;
}

}  // namespace

struct StreamedExport::Prepared {
  Plan plan;
  ExportSettings settings;
  bool binary = false;
  std::optional<SampleClock> clock;  // over plan.keys, which stay put
  std::vector<NodeStart> starts;
  std::vector<std::string> notes;
  BufferPlan buffer;
};

StreamedExport::StreamedExport() : prepared_(std::make_unique<Prepared>()) {}

StreamedExport::~StreamedExport() = default;

const std::vector<std::string>& StreamedExport::Notes() const {
  return prepared_->notes;
}

StreamStatus StreamedExport::Prepare(const LiveScene& scene, const ExportSettings& settings,
                                     bool binary, ExportSummary& summary, ExportError& error) {
  Prepared& p = *prepared_;
  p.settings = settings;
  p.binary = binary;
  if (!MakePlan(scene, settings, p.plan, summary, error)) return StreamStatus::kRefused;
  const SampleClock& clock = p.clock.emplace(summary.start, summary.end, p.plan.step, p.plan.keys);
  if (!CountSamples(clock, summary.shift, p.plan, error)) return StreamStatus::kRefused;
  // The first samples, which the JSON holds.
  std::vector<NodeExport> firsts;
  for (const LiveScene::Node* node : p.plan.nodes)
    firsts.push_back({node, &clock, p.plan.samples, settings.up, settings.flat});
  p.starts.resize(firsts.size());
  FirstSamples(scene.Module(), firsts, TimeValue(summary.start), settings.jobs, p.starts);
  GltfDocument one;
  one.ticksPerFrame = scene.TicksPerFrame();
  one.animation = settings.animation;
  one.timeZeroTick = summary.shift;
  AddDocumentNodes(p.plan.nodes, settings.up, settings.flat, summary.start, p.plan.last, one);
  GltfDocument two = one;
  one.seconds = {GltfSeconds(summary.start - summary.shift)};
  two.seconds = {one.seconds[0], GltfSeconds(p.plan.last - summary.shift)};
  AddSamples(p.starts, settings.flat, 1, one);
  AddSamples(p.starts, settings.flat, 2, two);
  p.notes = one.notes;
  if (!PlanBuffer(one, two, p.plan.samples, binary, p.buffer, error.message))
    return StreamStatus::kLibrary;
  if ((binary ? GlbHead(p.buffer).size() + p.buffer.length : p.buffer.length) > UINT32_MAX) {
    error = {ExportFailure::kTooManySamples,
             "the samples take more than the 4 GiB a glTF file's buffer holds"};
    return StreamStatus::kRefused;
  }
  return StreamStatus::kDone;
}

StreamStatus StreamedExport::Write(const std::string& scratchFolder, OutputStream& out,
                                   ExportSummary& summary, ExportError& error) {
  const Prepared& p = *prepared_;
  error.kind = ExportFailure::kUnwritableMotion;
  ScratchFile scratch;
  const bool direct = p.binary && out.Seekable();
  if (!direct && !scratch.Create(scratchFolder, error.message)) return StreamStatus::kRefused;
  const std::string head = direct ? GlbHead(p.buffer) : std::string();
  if (direct && !out.Write(Bytes(head.data(), head.size()))) return StreamStatus::kUnwritten;
  BufferSink sink(out, direct ? nullptr : &scratch, head.size());
  const bool sampled = WriteFixedAndTimes(p.buffer, *p.clock, summary.shift, sink) &&
                       StreamNodes(NodeExports(p.plan, *p.clock, p.settings, p.buffer), p.starts,
                                   p.settings.jobs, sink, summary.strays, error.message);
  int scratchFailure = sink.ScratchFailure();
  if (sampled && !direct && !CopyScratch(p.buffer, p.binary, scratch, out, scratchFailure) &&
      scratchFailure == 0)
    return StreamStatus::kUnwritten;
  if (scratchFailure != 0) {
    error.message =
        "the scratch file for the buffer failed: " + std::string(std::strerror(scratchFailure));
    return StreamStatus::kRefused;
  }
  if (!sampled) return sink.Abandoned() ? StreamStatus::kUnwritten : StreamStatus::kRefused;
  summary.nodes = p.plan.nodes.size();
  summary.samples = size_t(p.plan.samples);
  return StreamStatus::kDone;
}

}  // namespace gltf_export
