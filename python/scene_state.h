#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <utility>

#include "hostapi/module_loader.h"
#include "scene/live_scene.h"

namespace py = pybind11;

// A scene of live controllers with the module that made them, kept loaded while any Python
// object refers to the scene.
struct SceneState {
  explicit SceneState(std::shared_ptr<ModuleLibrary> library)
      : module(std::move(library)), live(*module) {}

  std::shared_ptr<ModuleLibrary> module;  // first, so that it outlives the controllers
  LiveScene live;
};

// A node of a scene. Nodes are only ever added, so the index stays valid.
struct NodeHandle {
  std::shared_ptr<SceneState> scene;
  size_t index = 0;

  const LiveScene::Node& Node() const { return scene->live.Nodes()[index]; }
  Control& Controller() const { return *Node().controller; }
};

void BindNode(py::module_& module);
void BindScene(py::module_& module);
