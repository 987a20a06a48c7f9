#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "host/module_loader.h"
#include "scene/live_scene.h"

namespace py = pybind11;

// A scene of live controllers with the module that made them, kept loaded while any Python
// object refers to the scene.
struct SceneState {
  explicit SceneState(std::shared_ptr<ModuleLibrary> library)
      : module(std::move(library)), live(*module) {}

  // A number for the node at `index` that no other node of the scene ever gets, so that a
  // handle still finds its node after others are removed, and knows when its own is.
  uint64_t IdAt(size_t index) {
    while (ids.size() < live.Nodes().size()) ids.push_back(nextId++);  // nodes added since
    return ids[index];
  }
  // The node's index, or false when it was removed.
  bool IndexOf(uint64_t id, size_t& index) {
    IdAt(0);
    for (index = 0; index < ids.size(); ++index)
      if (ids[index] == id) return true;
    return false;
  }
  void Remove(size_t index) {
    IdAt(0);
    ids.erase(ids.begin() + std::ptrdiff_t(index));
  }

  std::shared_ptr<ModuleLibrary> module;  // first, so that it outlives the controllers
  LiveScene live;
  std::vector<uint64_t> ids;  // one per node of `live`, in order
  uint64_t nextId = 1;
};

// A node of a scene, found by its id; using one whose node was removed raises ValueError.
struct NodeHandle {
  NodeHandle() = default;
  NodeHandle(std::shared_ptr<SceneState> s, size_t index)
      : scene(std::move(s)), id(scene->IdAt(index)) {}

  std::shared_ptr<SceneState> scene;
  uint64_t id = 0;

  const LiveScene::Node& Node() const {
    size_t index = 0;
    if (!scene->IndexOf(id, index))
      throw pybind11::value_error("the node was removed from its scene");
    return scene->live.Nodes()[index];
  }
  Control& Controller() const { return *Node().controller; }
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
