/*
 * Samples node controllers at a list of times and fills the float channels of a glTF document, in
 * the two-node or the one-node form. SampleNodes first lays out the document's nodes, then
 * evaluates and splits groups of nodes on several threads, and last gathers errors and strays. The
 * threads share the document's node list and the per-node results, each writing only its own
 * nodes' elements, so none of these lists may change size meanwhile.
 */
#include "gltf/export_sampling.h"

#include <cmath>
#include <set>

#include "gltf/export_exact_split.h"
#include "gltf/export_flat_split.h"
#include "gltf/export_times.h"
#include "scene/evaluate_together.h"
#include "scene/node_jobs.h"

using namespace gltf_export;

namespace {

// Narrows one node's values at one time to floats. It is made anew for each sample, since the time
// it names in an error is fixed at construction; it holds references to the name and the error,
// which must outlive it.
class ChannelWriter {
 public:
  ChannelWriter(const std::string& node, int64_t time, std::string& error)
      : node_(node), time_(time), error_(error) {}

  void Add(std::vector<float>& to, const Vec3& v) {
    for (double x : v) Put(to, x);
  }
  void Add(std::vector<float>& to, const Quaternion& q) {
    for (double x : {q.x, q.y, q.z, q.w}) Put(to, x);
  }
  bool Ok() const { return ok_; }

 private:
  void Put(std::vector<float>& to, double x) {
    const float f = float(x);
    // Tested after narrowing, because a finite double such as 1e39 becomes infinite as a float.
    // Only the first such value sets the error.
    if (!std::isfinite(f) && ok_) {
      ok_ = false;
      error_ = TooLargeForFloatMessage(node_, time_);
    }
    to.push_back(f);
  }

  const std::string& node_;
  int64_t time_;
  std::string& error_;
  bool ok_ = true;
};

bool Finite(const Matrix3& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (!std::isfinite(m.m[r][c])) return false;
  return true;
}

// What a node's samples came to: its matrices at every time in glTF's axes, or the error at the
// first that is not finite.
struct NodeSamples {
  std::vector<Affine> maps;
  std::string error;
};

// The matrices its controller gives `count` nodes from `first` on at every time, evaluated
// together.
void EvaluateGroup(const ModuleLibrary& module, const std::vector<const LiveScene::Node*>& nodes,
                   size_t first, size_t count, const std::vector<TimeValue>& ticks, UpAxis up,
                   std::vector<NodeSamples>& samples) {
  std::vector<Control*> controllers;
  for (size_t n = first; n < first + count; ++n) controllers.push_back(nodes[n]->controller.get());
  // `k` counts within the group and `i` within the ticks, hence `first + k` for the node.
  EvaluateTogether(module, controllers, ticks, [&](size_t k, size_t i, const Matrix3& m) {
    NodeSamples& node = samples[first + k];
    // After a node's first bad matrix its later ones are ignored, while the other nodes of the
    // group go on.
    if (!node.error.empty()) return;
    if (!Finite(m)) {
      node.error = NotFiniteMatrixMessage(nodes[first + k]->name, ticks[i]);
      node.maps.clear();
      return;
    }
    // Maps are paired with times by position alone, so this relies on a node's matrices arriving
    // in the order of the ticks.
    node.maps.push_back(ToGltfAffine(m, up));
  });
}

// The samples a thread keeps at most for the nodes it evaluates together, before they are split.
constexpr size_t kMostSampleBytesTogether = size_t(64) << 20;

// Splits the whole sequence before writing any of it. The inner node gets rotations only. On
// failure the channels stay filled up to and including the failing sample.
bool WriteExact(const std::string& name, const std::vector<int64_t>& times,
                const std::vector<Affine>& maps, GltfNode& outer, GltfNode& inner,
                std::string& error) {
  const std::vector<ExactSample> samples = SplitSequence(maps);
  for (size_t i = 0; i < samples.size(); ++i) {
    ChannelWriter writer(name, times[i], error);
    writer.Add(outer.translations, samples[i].translation);
    writer.Add(outer.rotations, samples[i].outer);
    writer.Add(outer.scales, samples[i].scale);
    writer.Add(inner.rotations, samples[i].inner);
    if (!writer.Ok()) return false;
  }
  return true;
}

bool WriteFlat(const std::string& name, const std::vector<int64_t>& times,
               const std::vector<Affine>& maps, GltfNode& node, std::vector<FlatStray>& strays,
               std::string& error) {
  // The splitter carries the quaternion sign from sample to sample, so one serves the whole node
  // and the maps go through it in time order.
  FlatSplitter splitter;
  FlatStray worst{name, 0, 0};
  double worstShare = 0;
  for (size_t i = 0; i < maps.size(); ++i) {
    const FlatSample s = splitter.Next(maps[i]);
    ChannelWriter writer(name, times[i], error);
    writer.Add(node.translations, s.translation);
    writer.Add(node.rotations, s.rotation);
    writer.Add(node.scales, s.scale);
    if (!writer.Ok()) return false;
    // Measures the miss against the size of the map: a residual of 0.5 where the largest entry is
    // 99 gives 0.5 / 100 = 0.005. The added 1 keeps a zero map from dividing by zero.
    const double share = s.residual / (1 + LargestEntry(maps[i]));
    // The worst sample is chosen by share but reported with its absolute residual; of equal shares
    // the earliest stays.
    if (share > worstShare) worstShare = share, worst = {name, times[i], s.residual};
  }
  if (worstShare > kFlatTolerance) strays.push_back(worst);
  return true;
}

// "<node>_shape", or the first "<node>_shape_<n>" that no node has, noted when it is not the
// first choice.
std::string ShapeName(const std::string& node, std::set<std::string>& taken,
                      std::vector<std::string>& notes) {
  const std::string wanted = node + "_shape";
  std::string name = wanted;
  // With nodes "a", "a_shape" and "a_shape_2", the shape of "a" becomes "a_shape_3".
  for (int n = 2; taken.count(name); ++n) name = wanted + "_" + std::to_string(n);
  if (name != wanted)
    notes.push_back("the shape of node \"" + node + "\" is named \"" + name + "\", since \"" +
                    wanted + "\" names another glTF node");
  taken.insert(name);
  return name;
}

// The ticks of the node's keys from the first sample to the last, each of them sampled.
std::vector<int64_t> KeyTicksSampled(const LiveScene::Node& node, int64_t first, int64_t last) {
  std::vector<int64_t> ticks;
  for (int k = 0; k < node.controller->KeyCount(); ++k) {
    const int64_t t = node.controller->KeyTimeAt(k);
    if (t >= first && t <= last) ticks.push_back(t);
  }
  return ticks;
}

}  // namespace

std::string NotFiniteMatrixMessage(const std::string& node, int64_t ticks) {
  return "node \"" + node + "\" at " + std::to_string(ticks) +
         " ticks: the controller gives a matrix that is not finite";
}

std::string TooLargeForFloatMessage(const std::string& node, int64_t ticks) {
  return "node \"" + node + "\" at " + std::to_string(ticks) +
         " ticks: a value is too large for a glTF float";
}

void AddDocumentNodes(const std::vector<const LiveScene::Node*>& nodes, UpAxis up, bool flat,
                      int64_t first, int64_t last, GltfDocument& document) {
  document.up = up;
  std::set<std::string> taken;
  // Every node's own name is reserved before any shape is named, so a shape cannot take the name
  // of a node later in the list.
  for (const LiveScene::Node* node : nodes) taken.insert(node->name);
  for (const LiveScene::Node* node : nodes) {
    document.nodes.push_back(
        {node->name, -1, flat, {}, {}, {}, KeyTicksSampled(*node, first, last)});
    // The size is read before the push, so the index is that of the node just added. Two nodes
    // thus give 0 and its shape 1, then 2 and its shape 3, the 2n and 2n + 1 that SampleNodes
    // writes to.
    if (!flat)
      document.nodes.push_back({ShapeName(node->name, taken, document.notes),
                                int(document.nodes.size() - 1),
                                true,
                                {},
                                {},
                                {},
                                std::nullopt});
  }
}

// Needs at least one time, and a document that has no nodes yet, since nodes are found by their
// position from zero.
bool SampleNodes(const ModuleLibrary& module, const std::vector<const LiveScene::Node*>& nodes,
                 const std::vector<int64_t>& times, UpAxis up, bool flat, GltfDocument& document,
                 std::vector<FlatStray>& strays, std::string& error, int jobs) {
  for (int64_t t : times) document.seconds.push_back(GltfSeconds(t));
  AddDocumentNodes(nodes, up, flat, times.front(), times.back(), document);
  const std::vector<TimeValue> ticks(times.begin(), times.end());
  // Nodes evaluated together on one thread, each with its own error and strays, gathered in the
  // nodes' order so that any number of threads reports what one thread would.
  const size_t together = NodesTogether(
      nodes.size(), jobs, kMostSampleBytesTogether / (sizeof(Affine) * ticks.size() + 1));
  std::vector<NodeSamples> samples(nodes.size());
  std::vector<std::vector<FlatStray>> nodeStrays(nodes.size());
  // The group count is rounded up: 10 nodes taken 4 together make (10 + 3) / 4 = 3 groups, of 4, 4
  // and 2.
  ForEachIndex((nodes.size() + together - 1) / together, jobs, [&](size_t g) {
    const size_t first = g * together, count = std::min(together, nodes.size() - first);
    EvaluateGroup(module, nodes, first, count, ticks, up, samples);
    for (size_t n = first; n < first + count; ++n) {
      // Moved into a local so that each node's maps are released once it is written, not when the
      // whole group is.
      std::vector<Affine> maps = std::move(samples[n].maps);
      std::string& nodeError = samples[n].error;
      if (!nodeError.empty()) continue;
      // The returned bool is not needed here: a failure is left in `nodeError`, which refers into
      // `samples`, where the loop below finds it.
      if (flat)
        WriteFlat(nodes[n]->name, times, maps, document.nodes[n], nodeStrays[n], nodeError);
      else
        WriteExact(nodes[n]->name, times, maps, document.nodes[2 * n], document.nodes[2 * n + 1],
                   nodeError);
    }
  });
  // A failed node does not stop the others, so the error returned is that of the first failed node
  // in the list, whichever thread finished first. Strays of the nodes before it have been added by
  // then.
  for (size_t n = 0; n < nodes.size(); ++n) {
    if (!samples[n].error.empty()) {
      error = samples[n].error;
      return false;
    }
    strays.insert(strays.end(), nodeStrays[n].begin(), nodeStrays[n].end());
  }
  return true;
}
