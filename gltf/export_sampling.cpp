#include "gltf/export_sampling.h"

#include <cmath>
#include <set>

#include "gltf/export_exact_split.h"
#include "gltf/export_flat_split.h"
#include "gltf/export_times.h"
#include "scene/node_jobs.h"

using namespace gltf_export;

namespace {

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

// The node's matrix at every time, through its controller, in glTF's axes.
bool Evaluate(const LiveScene::Node& node, const std::vector<int64_t>& times, UpAxis up,
              std::vector<Affine>& maps, std::string& error) {
  for (int64_t t : times) {
    const Matrix3 m = LiveScene::Evaluate(*node.controller, TimeValue(t));
    if (!Finite(m)) {
      error = NotFiniteMatrixMessage(node.name, t);
      return false;
    }
    maps.push_back(ToGltfAffine(m, up));
  }
  return true;
}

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
    const double share = s.residual / (1 + LargestEntry(maps[i]));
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
  for (const LiveScene::Node* node : nodes) taken.insert(node->name);
  for (const LiveScene::Node* node : nodes) {
    document.nodes.push_back(
        {node->name, -1, flat, {}, {}, {}, KeyTicksSampled(*node, first, last)});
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

bool SampleNodes(const std::vector<const LiveScene::Node*>& nodes,
                 const std::vector<int64_t>& times, UpAxis up, bool flat, GltfDocument& document,
                 std::vector<FlatStray>& strays, std::string& error, int jobs) {
  for (int64_t t : times) document.seconds.push_back(GltfSeconds(t));
  AddDocumentNodes(nodes, up, flat, times.front(), times.back(), document);
  // Each node on one thread, with its own error and strays, gathered in the nodes' order so
  // that any number of threads reports what one thread would.
  std::vector<std::string> errors(nodes.size());
  std::vector<std::vector<FlatStray>> nodeStrays(nodes.size());
  ForEachIndex(nodes.size(), jobs, [&](size_t n) {
    std::vector<Affine> maps;
    if (!Evaluate(*nodes[n], times, up, maps, errors[n])) return;
    if (flat)
      WriteFlat(nodes[n]->name, times, maps, document.nodes[n], nodeStrays[n], errors[n]);
    else
      WriteExact(nodes[n]->name, times, maps, document.nodes[2 * n], document.nodes[2 * n + 1],
                 errors[n]);
  });
  for (size_t n = 0; n < nodes.size(); ++n) {
    if (!errors[n].empty()) {
      error = errors[n];
      return false;
    }
    strays.insert(strays.end(), nodeStrays[n].begin(), nodeStrays[n].end());
  }
  return true;
}
