/*
 * Exposes scenes to Python: making, loading, saving and describing them, looking up their nodes,
 * and evaluating all nodes on several threads. Arguments are checked first; then a guard on the
 * shared SceneState is taken, NodesRead to look at the node list or NodesChange to alter it.
 * ToJson and Save add ControllersInUse for the whole scene, while evaluation locks the controllers
 * group by group. Nodes are handed to Python as a scene pointer with an id, not as an index, so a
 * handle does not depend on the node's place in the list.
 */
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/scene_file.h"
#include "python/arguments.h"
#include "python/matrix_arrays.h"
#include "python/module_locator.h"
#include "python/python_errors.h"
#include "python/scene_guards.h"
#include "python/scene_state.h"
#include "python/unwind_reserve.h"
#include "scene/counted.h"
#include "scene/evaluate_together.h"
#include "scene/node_jobs.h"
#include "scene/scene_io.h"
#include "scene/scene_json.h"

namespace {

// What a scene given as text is called in messages, as Python calls source given as a string.
const char* const kTextName = "<string>";
// At 4800 ticks a second this is one hour a frame, 17280000 ticks, which fits the int that
// SetSceneTicksPerFrame casts to.
constexpr int kMaxTicksPerFrame = 4800 * 3600;

// The scene's nodes: a sequence, also indexed by name.
struct NodeList {
  // Shares ownership, so a list taken from scene.nodes still works after the Python Scene itself
  // is dropped.
  std::shared_ptr<SceneState> scene;
};

// Asks for the module on each call, so a UseModule in between changes which module the next scene
// gets.
std::shared_ptr<SceneState> NewScene() {
  return std::make_shared<SceneState>(SharedModule());
}

// The file is read before the scene is made, so an unreadable path raises OSError without the
// module being needed.
std::shared_ptr<SceneState> Load(py::handle pathArgument) {
  const std::string name = PathArgument(pathArgument, "path").string();
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(name, bytes, error)) RaiseOSError(error);
  auto scene = NewScene();
  bool loaded = false;
  {
    // Sized from the bytes, so it has to be worked out before they are moved into LoadSceneBytes
    // below.
    const UnwindReserve reserve(JsonParseReserve(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    NodesChange change(*scene);
    loaded = LoadSceneBytes(std::move(bytes), name, change.Live(), error);
    // The loader adds its nodes through Live() and not through the AddNode of the change, so they
    // are adopted here, before the guard ends. This runs after a failed load too; that scene is
    // then dropped by the throw below.
    change.AdoptNewNodes();
  }
  if (!loaded) throw py::value_error(error);
  return scene;
}

std::shared_ptr<SceneState> FromJson(py::handle textArgument) {
  const std::string text = StringArgument(textArgument, "text");
  // The text is parsed into a plain Scene first, so bad JSON raises before a module is asked for
  // or a controller made.
  Scene parsed;
  std::string error;
  {
    const UnwindReserve reserve(JsonParseReserve(text));
    if (!ParseSceneJson(text, kTextName, parsed, error)) throw py::value_error(error);
  }
  auto scene = NewScene();
  bool built = false;
  {
    NodesChange change(*scene);
    built = change.Live().Build(parsed, error);
    change.AdoptNewNodes();
  }
  // Build is not told the source name, unlike ParseSceneJson, so it is put in front here. The
  // inner parentheses are needed: without them two character pointers would be added.
  if (!built) throw py::value_error(kTextName + (": " + error));
  return scene;
}

// The reserve for the scene's JSON tree.
size_t JsonReserve(const NodesRead& nodes) {
  // Takes the largest key count of any one node, not the sum: nodes with 2, 9 and 4 keys give 3
  // nodes and 9 keys. KeyCount reads live controllers, so callers hold ControllersInUse around
  // this.
  size_t keys = 0;
  for (const LiveScene::Node& node : nodes.Nodes())
    keys = std::max(keys, size_t(node.controller->KeyCount()));
  return SceneJsonReserve(nodes.Nodes().size(), keys);
}

// The guards depend on each other in this order: the node list, then its controllers, then the
// reserve, which counts keys and so needs both.
std::string ToJson(const SceneState& scene) {
  const NodesRead nodes(scene);
  const ControllersInUse inUse(nodes);
  const UnwindReserve reserve(JsonReserve(nodes));
  return SceneToJson(nodes.Live().Describe());
}

void Save(const SceneState& scene, py::handle pathArgument) {
  const std::filesystem::path path = PathArgument(pathArgument, "path");
  std::string error;
  std::error_code code;
  // With the error code this does not throw, and a path that does not exist yet simply counts as
  // no folder. Tested before the extension, so a folder raises OSError whatever it is called.
  if (std::filesystem::is_directory(path, code))
    RaiseOSError(path.string() + ": cannot write over a folder");
  SaveFormat format;
  // The extension is settled before any guard is taken, so a wrong one raises without waiting for
  // other threads.
  if (!SaveFormatOf(path.string(), format, error)) throw py::value_error(error);
  bool saved = false;
  {
    const NodesRead nodes(scene);
    const ControllersInUse inUse(nodes);
    // Only the JSON format builds a JSON tree; for a scene file the reserve is 0.
    const UnwindReserve reserve(format == SaveFormat::kJson ? JsonReserve(nodes) : 0);
    // The write happens under the guards, so changes from other threads wait until it has
    // finished.
    saved = SaveSceneAs(nodes.Live(), path.string(), format, error);
  }
  if (!saved) RaiseOSError(error);
}

void SetSceneTicksPerFrame(SceneState& scene, py::handle value) {
  const long long ticks = IntegerArgument(value, "ticks_per_frame");
  // The range is checked on the long long, before the cast to int could cut off a larger value.
  if (ticks < 1 || ticks > kMaxTicksPerFrame)
    throw py::value_error("ticks_per_frame: expected an integer from 1 to " +
                          std::to_string(kMaxTicksPerFrame) + ", got " + std::to_string(ticks));
  NodesChange(scene).Live().SetTicksPerFrame(int(ticks));
}

NodeHandle AddNode(const std::shared_ptr<SceneState>& scene, py::handle nameArgument,
                   py::handle controllerArgument) {
  const std::string name = StringArgument(nameArgument, "name");
  const std::string controller = StringArgument(controllerArgument, "controller");
  std::string error;
  uint64_t id = 0;
  {
    NodesChange change(*scene);
    id = change.AddNode(name, controller, error);
  }
  // An id of 0 means that no node was added, and `error` says why. The throw comes after the
  // block, when the change has ended.
  if (id == 0) throw py::value_error(error);
  return {scene, id};
}

size_t Count(const NodeList& nodes) {
  return NodesRead(*nodes.scene).Nodes().size();
}

NodeHandle NodeAt(const NodeList& nodes, py::ssize_t index) {
  const NodesRead read(*nodes.scene);
  const py::ssize_t count = py::ssize_t(read.Nodes().size());
  // Negative indices count from the end: with 3 nodes, -1 is node 2 and -3 is node 0, while -4 and
  // 3 raise IndexError.
  if (index < -count || index >= count) throw py::index_error("node index out of range");
  // The id is read under the same guard as the count, so the index cannot go stale between the
  // check and the lookup.
  return {nodes.scene, read.IdAt(size_t(index < 0 ? index + count : index))};
}

// Reports a missing name by returning false and leaves `found` as it was, so `in` can use it
// without an exception and NodeNamed can turn it into a KeyError.
bool FindNode(const NodeList& nodes, const std::string& name, NodeHandle& found) {
  const NodesRead read(*nodes.scene);
  size_t index = 0;
  if (!read.Live().FindNode(name, index)) return false;
  found = {nodes.scene, read.IdAt(index)};
  return true;
}

NodeHandle NodeNamed(const NodeList& nodes, const std::string& name) {
  NodeHandle found;
  if (!FindNode(nodes, name, found)) throw py::key_error(name);
  return found;
}

// nodes[i] or nodes["name"].
NodeHandle Item(const NodeList& nodes, py::handle key) {
  if (PyUnicode_Check(key.ptr())) return NodeNamed(nodes, key.cast<std::string>());
  // A bool is an int to Python, and nodes[True] would quietly mean nodes[1], so it is refused
  // first. The index check keeps out floats and other types.
  if (PyBool_Check(key.ptr()) || !PyIndex_Check(key.ptr()))
    WrongType("nodes[...]", "an index or a node name", key);
  return NodeAt(nodes, py::ssize_t(IntegerArgument(key, "nodes[...]")));
}

// The ids are gathered under the guard and the Python list is built after it. Iteration runs over
// this list, so nodes added or removed during a loop do not change what it visits.
py::list AllNodes(const NodeList& nodes) {
  std::vector<uint64_t> ids;
  {
    const NodesRead read(*nodes.scene);
    for (size_t i = 0; i < read.Nodes().size(); ++i) ids.push_back(read.IdAt(i));
  }
  py::list all;
  for (const uint64_t id : ids) all.append(NodeHandle{nodes.scene, id});
  return all;
}

std::vector<std::string> Names(const NodeList& nodes) {
  const NodesRead read(*nodes.scene);
  std::vector<std::string> names;
  for (const LiveScene::Node& node : read.Nodes()) names.push_back(node.name);
  return names;
}

void RemoveNode(const std::shared_ptr<SceneState>& scene, py::handle nameArgument) {
  const std::string name = StringArgument(nameArgument, "name");
  // The change is a temporary that ends with the condition, so the scene is already free when the
  // error is raised.
  if (!NodesChange(*scene).RemoveNode(name))
    throw py::value_error("name: no node named \"" + name + "\"");
}

// The first exception of the threads that share out the nodes, carried back to the caller:
// thrown on a thread of its own it would end the process.
class FirstFailure {
 public:
  // Catches whatever `work` throws and keeps the first exception to reach the mutex; later ones
  // are dropped. The other groups are not stopped and run to their end.
  template <typename Work>
  void Run(const Work& work) {
    try {
      work();
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
  }
  // Reads the failure without the lock, so it must be called only once no thread is in Run any
  // more.
  void Rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr failure_;
};

// Holds plain C++ data only, so it can be filled without the GIL and turned into an array
// afterwards.
struct SceneValues {
  std::vector<float> values;  // (nodes, ticks, 4, 3)
  size_t nodes = 0;
  size_t notFinite = 0;  // matrices
  // Put together while the node list is held, because it quotes a node's name. Left empty when
  // every value is finite.
  std::string firstNotFinite;
};

// `count` nodes from `first` on at every tick, into `values`.
void EvaluateGroup(const NodesRead& read, size_t first, size_t count,
                   const std::vector<TimeValue>& ticks, float* values) {
  const std::vector<LiveScene::Node>& nodes = read.Nodes();
  // The locks are kept until the function returns, so no other thread can use or change a
  // controller of the group between two ticks.
  std::vector<std::unique_lock<std::mutex>> inUse;
  std::vector<Control*> controllers;
  for (size_t n = first; n < first + count; ++n) {
    inUse.emplace_back(read.InUse(n));
    controllers.push_back(nodes[n].controller.get());
  }
  EvaluateTogether(read.Live().Module(), controllers, ticks,
                   [&](size_t k, size_t i, const Matrix3& m) {
                     // k counts within the group and i within the ticks. With 5 ticks, first = 2,
                     // k = 1 and i = 3, the matrix is number (2 + 1) * 5 + 3 = 18 and starts at
                     // float 216. Groups write separate parts, so the output needs no lock.
                     WriteMatrix(m, 3, values + 12 * ((first + k) * ticks.size() + i));
                   });
}

// Every node at every tick, with the GIL released: the node list is held for the whole
// evaluation, each group of nodes by the thread that evaluates it, their controllers locked in
// node order.
SceneValues EvaluateNodes(const SceneState& scene, const std::vector<TimeValue>& ticks, int jobs) {
  const NodesRead read(scene);
  const std::vector<LiveScene::Node>& nodes = read.Nodes();
  SceneValues out;
  out.nodes = nodes.size();
  // Sized once before any thread starts; the threads write through a raw pointer, which a later
  // resize could leave dangling.
  out.values.resize(12 * nodes.size() * ticks.size());
  float* values = out.values.data();
  const size_t together = NodesTogether(nodes.size(), jobs);
  FirstFailure failure;
  // Rounds up so that a last, smaller group is not lost: 10 nodes taken 4 together make (10 + 3) /
  // 4 = 3 groups, of 4, 4 and 2 nodes.
  ForEachIndex((nodes.size() + together - 1) / together, jobs, [&](size_t g) {
    failure.Run([&] {
      const size_t first = g * together;
      EvaluateGroup(read, first, std::min(together, nodes.size() - first), ticks, values);
    });
  });
  // Comes before the values are looked at, since a group that failed may have left its part
  // unwritten.
  failure.Rethrow();
  size_t first = 0;
  out.notFinite = CountNotFinite(values, nodes.size() * ticks.size(), 12, first);
  // The check also guards the divisions: without ticks the count is 0 and ticks.size() is not
  // divided by. With 5 ticks, a first bad matrix 13 is tick 13 % 5 = 3 of node 13 / 5 = 2.
  if (out.notFinite > 0)
    out.firstNotFinite = "at time " + std::to_string(ticks[first % ticks.size()]) + " of node \"" +
                         nodes[first / ticks.size()].name + "\"";
  return out;
}

// Every node at every time: (nodes, T, 4, 3), or (nodes, 4, 3) for one tick. The nodes are
// spread over threads with the GIL released, each controller on one thread.
py::array_t<float> EvaluateAll(const std::shared_ptr<SceneState>& scene, py::handle times,
                               py::handle jobsArgument) {
  const long long jobs = IntegerArgument(jobsArgument, "jobs");
  // More than 1024 is an error here, where pow lowers it to 1024.
  if (jobs < 0 || jobs > 1024)
    throw py::value_error("jobs: expected 0 (one thread per core) to 1024, got " +
                          std::to_string(jobs));
  bool one = false;
  const std::vector<TimeValue> ticks = ReadTicks(times, one);
  SceneValues evaluated;
  {
    // The ticks are read above because that needs the GIL. Releasing it before EvaluateNodes takes
    // its guards lets other Python threads run while this one waits for the scene or computes.
    py::gil_scoped_release released;
    evaluated = EvaluateNodes(*scene, ticks, int(jobs));
  }
  std::vector<py::ssize_t> shape = {py::ssize_t(evaluated.nodes)};
  // One tick leaves out its axis: 3 nodes give (3, 4, 3), and with 5 ticks (3, 5, 4, 3). The
  // number of floats fits both ways, as ticks.size() is then 1.
  if (!one) shape.push_back(py::ssize_t(ticks.size()));
  shape.insert(shape.end(), {4, 3});
  py::array_t<float> out = FloatArray(std::move(evaluated.values), shape);
  // Comes last, with the scene's guards already released, because a warning can run Python code or
  // be raised as an error.
  WarnNotFinite("evaluate", evaluated.notFinite, evaluated.firstNotFinite);
  return out;
}

std::string Repr(const SceneState& scene) {
  const NodesRead nodes(scene);
  return "<xfcontrollers.Scene: " + Counted(nodes.Nodes().size(), "node") + ", " +
         Counted(uint64_t(nodes.Live().TicksPerFrame()), "tick") + " per frame>";
}

// No constructor is bound, so Python code gets a NodeList from Scene.nodes.
void BindNodeList(py::module_& module) {
  py::class_<NodeList>(module, "NodeList", R"(The nodes of a Scene, in order.

A sequence (len, iteration, nodes[i]) that is also looked up by name:
nodes["box"], "box" in nodes, nodes.names().)")
      .def("__len__", &Count)
      .def("__getitem__", &Item, py::arg("key"),
           "nodes[i] is the node at index i (negative from the end), nodes[name] the node "
           "named `name` (KeyError if none).")
      .def(
          "__contains__",
          [](const NodeList& nodes, py::handle name) {
            // A key that is not a string is simply not contained: `3 in nodes` is False and raises
            // nothing.
            NodeHandle found;
            return PyUnicode_Check(name.ptr()) && FindNode(nodes, name.cast<std::string>(), found);
          },
          py::arg("name"), "Whether a node is named `name`.")
      .def(
          "__iter__", [](const NodeList& nodes) { return py::iter(AllNodes(nodes)); },
          "The nodes in order.")
      .def("names", &Names, "The names of the nodes, in order.")
      .def("__repr__", [](const NodeList& nodes) {
        return "<xfcontrollers.NodeList " + py::repr(py::cast(Names(nodes))).cast<std::string>() +
               ">";
      });
}

}  // namespace

void BindScene(py::module_& module) {
  BindNodeList(module);
  // The shared_ptr holder lets NodeList and the node handles own the same SceneState as the Python
  // object.
  py::class_<SceneState, std::shared_ptr<SceneState>> scene(
      module, "Scene", R"(A scene of nodes, each with a live transform controller of the module.

Scene() is empty; Scene.load reads a scene JSON file or a scene file and
Scene.from_json reads scene JSON text. The controllers are made through the
module's class descriptors and driven only through the host's controller
interface, exactly as xfhost drives them.

Threads may share a scene and its nodes. evaluate, export_gltf, render, save
and to_json see the scene whole: a change made meanwhile on another thread
(add_node, remove_node, set_key, remove_key, out_of_range, ticks_per_frame)
waits until they end, and they give exactly what one thread alone gives.)");
  scene.def(py::init(&NewScene), "An empty scene at 160 ticks per frame.")
      .def("to_json", &ToJson, "The scene as scene JSON text, as `xfhost load` prints it.")
      .def_property(
          "ticks_per_frame",
          [](const SceneState& s) { return NodesRead(s).Live().TicksPerFrame(); },
          &SetSceneTicksPerFrame, "Ticks per frame, from 1 to 17280000 (4800 ticks are a second).")
      .def_property_readonly(
          "nodes", [](const std::shared_ptr<SceneState>& s) { return NodeList{s}; },
          "The nodes (a NodeList: a sequence, also looked up by name).")
      .def("__repr__", &Repr);
  // These take any object and say what they expected; pybind11 would name the type "handle".
  py::options options;
  // Stays in force until this function returns, so it also covers whatever the two calls at the
  // end bind.
  options.disable_function_signatures();
  scene
      .def_static("load", &Load, py::arg("path"),
                  R"(load(path) -> Scene

Read a scene JSON file or a scene file, told apart by their content.

Raises OSError when the file cannot be read and ValueError, with the message
of `xfhost load` (the file, the JSON path or byte offset, what was expected),
when its content is bad; TypeError when `path` is no path.)")
      .def_static("from_json", &FromJson, py::arg("text"),
                  R"(from_json(text) -> Scene

A scene from scene JSON text; ValueError for bad JSON, naming "<string>".)")
      .def("save", &Save, py::arg("path"),
           R"(save(path) -> None

Write the scene at `path` as xfhost writes its files: a file is replaced
atomically (the whole new file or, on failure, the old one untouched) and keeps
its mode, a link's target is written, a FIFO or a device takes the bytes as
they are; a folder raises OSError. The extension chooses the format, in any case:
.xfs a scene file, .json scene JSON as to_json() gives it. Raises ValueError for
any other extension and OSError when the file cannot be written.)")
      .def("remove_node", &RemoveNode, py::arg("name"),
           R"(remove_node(name) -> None

Remove the node named `name` and its controller. Handles to it raise ValueError
from then on; ValueError when no node has that name.)")
      .def("evaluate", &EvaluateAll, py::arg("times"), py::arg("jobs") = 0,
           R"(evaluate(times, jobs=0) -> numpy.ndarray of float32

Every node's transform at each of a 1-d sequence of ticks: (nodes, T, 4, 3),
in the order of `nodes`; one tick gives (nodes, 4, 3). Each row is bit for bit
what Node.evaluate gives. The nodes are spread over `jobs` threads (0: one per
core) with the GIL released, each controller used by one thread at a time;
changes from other threads wait for the evaluation to end.)")
      .def("add_node", &AddNode, py::arg("name"), py::arg("controller") = "Smooth Transform",
           R"(add_node(name, controller="Smooth Transform") -> Node

Add a node with a new controller of class `controller` and return it.

controller: "Linear Transform" or "Smooth Transform". Raises ValueError for an
empty or taken name and for a class the module does not have.)");
  BindSceneFiles(scene);
  BindSceneView(scene);
}
