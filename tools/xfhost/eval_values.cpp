#include "tools/xfhost/eval_values.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>

#include "scene/node_jobs.h"
#include "scene/owned_control.h"
#include "tools/xfhost/not_finite.h"
#include "tools/xfhost/ordered_chunks.h"
#include "tools/xfhost/progress.h"

namespace {

// Values a chunk holds: work enough to dwarf handing it over, and bytes few enough (100 to 250
// of text a value) that a window of chunks for every thread stays a few megabytes.
constexpr uint64_t kValuesPerChunk = 1024;

struct EvalChunk {
  std::string bytes;
  uint64_t notFinite = 0;
  int64_t firstNotFinite = 0;  // its time, in the unit asked for
};

// Every node's times cut into chunks, node after node.
struct ChunkLayout {
  uint64_t times = 0, perNode = 0;
  ChunkLayout(uint64_t timesPerNode)
      : times(timesPerNode), perNode((timesPerNode + kValuesPerChunk - 1) / kValuesPerChunk) {}
  size_t Node(size_t chunk) const { return size_t(chunk / perNode); }
  uint64_t First(size_t chunk) const { return (chunk % perNode) * kValuesPerChunk; }
  uint64_t End(size_t chunk) const { return std::min(times, First(chunk) + kValuesPerChunk); }
};

// A thread's copy of the controller of the node whose chunk it makes: a controller is used by
// one thread at a time, and the chunks of one node go to whichever thread is free.
class NodeCopy {
 public:
  Control& Of(size_t node, Control& original) {
    if (node != node_ || !copy_) {
      copy_.reset();
      copy_ = Copied(original);
      node_ = node;
    }
    return *copy_;
  }

 private:
  static OwnedControl Copied(Control& original) {
    static std::mutex copying;  // the original is read by one copy at a time
    const std::lock_guard<std::mutex> hold(copying);
    OwnedControl copy = CopyController(original);
    if (!copy) throw std::bad_alloc();  // the module copies unless memory runs out
    return copy;
  }

  size_t node_ = SIZE_MAX;
  OwnedControl copy_;
};

void MakeChunk(const EvalRequest& request, const std::vector<EvalNodeName>& names,
               const ChunkLayout& layout, size_t index, Control& controller, EvalChunk& chunk) {
  chunk.bytes.clear();
  chunk.notFinite = 0;
  const size_t node = layout.Node(index);
  for (uint64_t i = layout.First(index); i < layout.End(index); ++i) {
    const int64_t time = request.times.At(i);
    TimeValue t = 0;
    ToTicks(time, request.shape.frames, request.ticksPerFrame, t);
    const Matrix3 m = LiveScene::Evaluate(controller, t);
    if (IsNotFinite(m) && chunk.notFinite++ == 0) chunk.firstNotFinite = time;
    AppendEvalValue(request.shape, names[node], node * layout.times + i, time, m, chunk.bytes);
  }
}

void Count(const EvalRequest& request, size_t node, const EvalChunk& chunk, NotFiniteTally& tally) {
  if (chunk.notFinite > 0 && tally.count == 0)
    tally.first = (request.shape.frames ? "frame " : "time ") +
                  std::to_string(chunk.firstNotFinite) + " of node " +
                  nlohmann::json(request.nodes[node]->name).dump();
  tally.count += (long long)chunk.notFinite;
}

}  // namespace

bool ToTicks(int64_t value, bool frames, int ticksPerFrame, TimeValue& t) {
  const int64_t ticks = frames ? value * ticksPerFrame : value;
  if (ticks < INT32_MIN || ticks > INT32_MAX) return false;
  t = TimeValue(ticks);
  return true;
}

bool WriteEvalValues(const EvalRequest& request, StreamedOutput& out, NotFiniteTally& tally) {
  std::vector<EvalNodeName> names;
  for (const LiveScene::Node* node : request.nodes) names.emplace_back(node->name, request.shape);
  const ChunkLayout layout(request.times.Count());
  const size_t count = request.nodes.size() * layout.perNode;
  const int threads = int(std::min<size_t>(size_t(ThreadCount(request.jobs)), count));
  // One thread evaluates the scene's own controllers; several evaluate copies of their own.
  std::vector<NodeCopy> copies(size_t(threads > 1 ? threads : 0));
  Progress progress(request.nodes.size() * layout.times);
  bool written = out.Write(EvalHeader(request.shape));
  OrderedChunks<EvalChunk>::Run(
      count, threads,
      [&](size_t index, EvalChunk& chunk, int thread) {
        Control& original = *request.nodes[layout.Node(index)]->controller;
        Control& controller =
            copies.empty() ? original : copies[size_t(thread)].Of(layout.Node(index), original);
        MakeChunk(request, names, layout, index, controller, chunk);
      },
      [&](size_t index, EvalChunk& chunk) {
        written = written && out.Write(chunk.bytes) && !out.Stopped();
        Count(request, layout.Node(index), chunk, tally);
        progress.Advance(layout.End(index) - layout.First(index));
        return written;
      });
  return written && out.Write(EvalFooter(request.shape)) && !out.Stopped();
}
