#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "host/module_loader.h"
#include "scene/live_scene.h"

namespace py = pybind11;

// A scene of live controllers with the module that made them, kept loaded while any Python
// object refers to the scene. Python threads may share it: its nodes are reached only through
// the guards of python/scene_guards.h, which hold the node list and each controller.
class SceneState {
 public:
  explicit SceneState(std::shared_ptr<ModuleLibrary> library)
      : module_(std::move(library)), live_(*module_) {}

 private:
  friend class NodesRead;
  friend class NodesChange;

  // The index of the node with `id`; false when it was removed.
  bool IndexOf(uint64_t id, size_t& index) const {
    for (index = 0; index < slots_.size(); ++index)
      if (slots_[index].id == id) return true;
    return false;
  }

  // A number for each node that no other node of the scene ever gets, so that a handle still
  // finds its node after others are removed, and knows when its own is; and the lock that
  // lets one thread at a time use the node's controller (its value cache and kept
  // decompositions).
  struct Slot {
    uint64_t id;
    std::unique_ptr<std::mutex> inUse;
  };

  std::shared_ptr<ModuleLibrary> module_;  // first, so that it outlives the controllers
  LiveScene live_;
  // Shared while the nodes are read or their controllers used, exclusive while nodes are
  // added or removed or the ticks per frame change.
  mutable std::shared_mutex nodes_;
  std::vector<Slot> slots_;  // one per node of `live_`, in order
  uint64_t nextId_ = 1;
};

// A node of a scene, found by its id; using one whose node was removed raises ValueError.
struct NodeHandle {
  std::shared_ptr<SceneState> scene;
  uint64_t id = 0;
};

// One tick (`one` set) or a 1-d sequence of ticks, as Node.evaluate takes them; ValueError
// otherwise.
std::vector<TimeValue> ReadTicks(py::handle times, bool& one);

void BindNode(py::module_& module);
void BindScene(py::module_& module);
// Scene.export_gltf and Scene.render.
void BindSceneFiles(py::class_<SceneState, std::shared_ptr<SceneState>>& scene);
// Scene.view.
void BindSceneView(py::class_<SceneState, std::shared_ptr<SceneState>>& scene);
