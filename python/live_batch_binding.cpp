// LiveBatch: the live playback of many rigs in one call a frame. Each entry is a node (of any
// scene) with the two-node split that follows its playback from frame to frame, or the flat
// split; the split states stay here between calls, so that no Python runs per object.

#include "python/live_batch_binding.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gltf/export_axes.h"
#include "gltf/export_exact_split.h"
#include "gltf/export_flat_split.h"
#include "python/arguments.h"
#include "python/scene_guards.h"
#include "python/scene_state.h"

namespace py = pybind11;
using namespace gltf_export;

namespace {

struct LiveEntry {
  int64_t key = 0;  // the caller's name for the entry (Blender: the object's pointer)
  NodeHandle node;
  bool flat = false;
  ExactSplitter splitter;  // where the entry's last exact split left off
};

// One pose a frame for each entry: arrays of (entries, width) float64, rows in entry order.
struct LivePoses {
  explicit LivePoses(size_t n)
      : translation({py::ssize_t(n), py::ssize_t(3)}),
        outer({py::ssize_t(n), py::ssize_t(4)}),
        scale({py::ssize_t(n), py::ssize_t(3)}),
        inner({py::ssize_t(n), py::ssize_t(4)}),
        finite(py::ssize_t(n)) {}
  py::array_t<double> translation, outer, scale, inner;
  py::array_t<bool> finite;
};

class LiveBatch {
 public:
  // Entries in the order given; an entry whose key and node were already here keeps its split
  // state, any other starts afresh (as a new splitter would).
  void Assign(py::handle keys, py::handle nodes, py::handle flats) {
    const py::list keyList = Sequence(keys, "keys"), nodeList = Sequence(nodes, "nodes"),
                   flatList = Sequence(flats, "flats");
    if (nodeList.size() != keyList.size() || flatList.size() != keyList.size())
      throw py::value_error("LiveBatch.assign: keys, nodes and flats differ in length (" +
                            std::to_string(keyList.size()) + ", " +
                            std::to_string(nodeList.size()) + ", " +
                            std::to_string(flatList.size()) + ")");
    std::unordered_map<int64_t, const LiveEntry*> old;
    for (const LiveEntry& e : entries_) old.emplace(e.key, &e);
    std::vector<LiveEntry> next;
    for (size_t i = 0; i < keyList.size(); ++i) {
      LiveEntry entry;
      entry.key = IntegerArgument(keyList[i], "keys[" + std::to_string(i) + "]");
      entry.node = NodeArgument(nodeList[i], i);
      NodeInUse{entry.node};  // a removed node is refused now, not at the next frame
      entry.flat = py::cast<bool>(flatList[i]);
      const auto found = old.find(entry.key);
      if (found != old.end() && found->second->node.scene == entry.node.scene &&
          found->second->node.id == entry.node.id)
        entry.splitter = found->second->splitter;
      next.push_back(std::move(entry));
    }
    entries_ = std::move(next);
  }

  // Every entry's controller at tick t, split. A matrix that is not finite leaves its row
  // as zeros, `finite` false, and the entry's split state as it was.
  py::tuple Pose(py::handle time) {
    const long long t = IntegerArgument(time, "time");
    if (t < INT32_MIN || t > INT32_MAX)
      throw py::value_error("time " + std::to_string(t) + " is outside the 32-bit tick range");
    LivePoses poses(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) PoseEntry(entries_[i], TimeValue(t), poses, i);
    return py::make_tuple(poses.translation, poses.outer, poses.scale, poses.inner, poses.finite);
  }

  size_t Size() const { return entries_.size(); }
  py::list Keys() const {
    py::list keys;
    for (const LiveEntry& e : entries_) keys.append(e.key);
    return keys;
  }

 private:
  static py::list Sequence(py::handle value, const char* name) {
    if (!PySequence_Check(value.ptr()) || PyUnicode_Check(value.ptr()))
      WrongType(std::string("LiveBatch.assign: ") + name, "a sequence", value);
    return py::list(py::reinterpret_borrow<py::object>(value));
  }
  static NodeHandle NodeArgument(py::handle value, size_t i) {
    if (!py::isinstance<NodeHandle>(value))
      WrongType("LiveBatch.assign: nodes[" + std::to_string(i) + "]", "an xfcontrollers.Node",
                value);
    return value.cast<NodeHandle>();
  }

  static void PoseEntry(LiveEntry& entry, TimeValue t, LivePoses& poses, size_t i) {
    const Matrix3 m = LiveScene::Evaluate(NodeInUse(entry.node).Controller(), t);
    double* translation = poses.translation.mutable_data(i, 0);
    double* outer = poses.outer.mutable_data(i, 0);
    double* scale = poses.scale.mutable_data(i, 0);
    double* inner = poses.inner.mutable_data(i, 0);
    bool finite = true;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) finite = finite && std::isfinite(m.m[r][c]);
    *poses.finite.mutable_data(i) = finite;
    if (!finite) {
      Put(translation, Vec3{}), Put(outer, Quaternion{0, 0, 0, 0}), Put(scale, Vec3{});
      Put(inner, Quaternion{0, 0, 0, 0});
      return;
    }
    const Affine a = ToGltfAffine(m, UpAxis::kY);  // the scene's own axes
    if (entry.flat) {
      // A fresh flat split, as split_flat of one matrix gives it.
      const FlatSample s = FlatSplitter().Next(a);
      Put(translation, s.translation), Put(outer, s.rotation), Put(scale, s.scale);
      Put(inner, Quaternion{});
      return;
    }
    const ExactSample s = entry.splitter.Next(a);
    Put(translation, s.translation), Put(outer, s.outer), Put(scale, s.scale);
    Put(inner, s.inner);
  }
  // Quaternions as w, x, y, z, as Blender's mathutils takes them.
  static void Put(double* out, const Quaternion& q) {
    out[0] = q.w, out[1] = q.x, out[2] = q.y, out[3] = q.z;
  }
  static void Put(double* out, const Vec3& v) { out[0] = v[0], out[1] = v[1], out[2] = v[2]; }

  std::vector<LiveEntry> entries_;
};

const char* const kLiveBatchDoc = R"(Live playback of many rigs in one call a frame.

Each entry is a Node (of any Scene) and how it is split: the two-node form
of split_exact, following the entry's own previous pose as an ExactSplitter
does, or the flat form of split_flat. The split states are kept here from
one pose() to the next, so a frame costs one call whatever the number of
entries.)";

const char* const kAssignDoc = R"(assign(keys, nodes, flats) -> None

Set the entries: keys (integers naming them, such as Blender object
pointers), nodes (xfcontrollers.Node) and flats (bool: the flat split), three
sequences of one length. An entry whose key names the same node as before
keeps its split state; any other starts as a new ExactSplitter. TypeError or
ValueError, with the entries unchanged, for bad arguments or a removed node.)";

const char* const kPoseDoc = R"(pose(time) -> (translation, outer, scale, inner, finite)

Every entry's controller at tick `time`, split: float64 arrays (N, 3), (N, 4),
(N, 3), (N, 4) and bool (N,), row i for entry i. For a two-node entry the
outer node takes translation, rotation `outer` (w, x, y, z) and scale, its
child rotation `inner`; for a flat entry the node takes translation,
rotation `outer` and scale, and `inner` is the identity. Bit for bit what
Node.evaluate followed by ExactSplitter.next (or split_flat) gives. Where a
controller gives a matrix that is not finite, `finite` is False, the row is
zeros and the entry's split state is kept.)";

}  // namespace

void BindLiveBatch(py::module_& module) {
  py::options options;
  options.disable_function_signatures();
  py::class_<LiveBatch>(module, "LiveBatch", kLiveBatchDoc)
      .def(py::init<>())
      .def("assign", &LiveBatch::Assign, py::arg("keys"), py::arg("nodes"), py::arg("flats"),
           kAssignDoc)
      .def("pose", &LiveBatch::Pose, py::arg("time"), kPoseDoc)
      .def("keys", &LiveBatch::Keys, "keys() -> list[int]\n\nThe entries' keys, in order.")
      .def("__len__", &LiveBatch::Size);
}
