#pragma once

// How Python threads share a scene. Its nodes are held by a NodesRead (shared: the nodes are
// read or their controllers used) or a NodesChange (exclusive: nodes are added, removed or
// keyed), so that an evaluation, export or render sees every change whole or not at all; a
// controller is held, under a NodesRead, by the one thread that uses it (its value cache and
// kept decompositions change as it evaluates). Locks are taken in that order: the nodes, then
// controllers in node order.
//
// The GIL: a thread that holds it never waits for one of these locks (WaitWithoutGil lets it
// go while waiting), and no Python code runs while one is held (arguments are read before,
// Python objects made after), so no holder of a lock ever waits for a thread that waits for it,
// nor for itself through code that Python would run.

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "python/scene_state.h"

// Takes `lock` (a std::unique_lock or std::shared_lock made with std::defer_lock); when it is
// not free at once and this thread holds the GIL, the GIL is released while waiting.
template <typename Lock>
void WaitWithoutGil(Lock& lock) {
  if (lock.try_lock()) return;
  if (!PyGILState_Check()) {
    lock.lock();
    return;
  }
  py::gil_scoped_release released;
  lock.lock();
}

// The scene's nodes held as they are.
class NodesRead {
 public:
  explicit NodesRead(const SceneState& scene);

  const LiveScene& Live() const { return scene_.live_; }
  const std::vector<LiveScene::Node>& Nodes() const { return scene_.live_.Nodes(); }
  uint64_t IdAt(size_t index) const { return scene_.slots_[index].id; }
  bool IndexOf(uint64_t id, size_t& index) const { return scene_.IndexOf(id, index); }
  // The lock of the controller at `index`, to be taken while this is held.
  std::mutex& InUse(size_t index) const { return *scene_.slots_[index].inUse; }

 private:
  const SceneState& scene_;
  std::shared_lock<std::shared_mutex> lock_;
};

// The scene's nodes held for changing them: no other thread reads them or uses a controller
// of the scene meanwhile.
class NodesChange {
 public:
  explicit NodesChange(SceneState& scene);

  LiveScene& Live() { return scene_.live_; }
  bool IndexOf(uint64_t id, size_t& index) const { return scene_.IndexOf(id, index); }
  // LiveScene::AddNode, with an id and a lock for the new node; the id, or 0 with `error`.
  uint64_t AddNode(const std::string& name, const std::string& className, std::string& error);
  // Gives the nodes that a load or a build put into Live() their ids and locks.
  void AdoptNewNodes();
  // Removes the node named `name` and its controller; false when there is none.
  bool RemoveNode(const std::string& name);

 private:
  SceneState& scene_;
  std::unique_lock<std::shared_mutex> lock_;
};

// Every controller of the nodes that `nodes` holds, used by this thread only while this lives.
class ControllersInUse {
 public:
  explicit ControllersInUse(const NodesRead& nodes);

 private:
  std::vector<std::unique_lock<std::mutex>> locks_;
};

// A node and its controller, held for this thread to read or evaluate; ValueError when the node
// was removed.
class NodeInUse {
 public:
  explicit NodeInUse(const NodeHandle& handle);

  const LiveScene::Node& Node() const { return nodes_.Nodes()[index_]; }
  Control& Controller() const { return *Node().controller; }
  int TicksPerFrame() const { return nodes_.Live().TicksPerFrame(); }

 private:
  NodesRead nodes_;
  size_t index_ = 0;
  std::unique_lock<std::mutex> inUse_;
};

// A node held for changing its controller (keys, out-of-range types) with the scene's nodes
// held exclusively; ValueError when the node was removed.
class NodeEdit {
 public:
  explicit NodeEdit(const NodeHandle& handle);

  Control& Controller() { return *nodes_.Live().Nodes()[index_].controller; }

 private:
  NodesChange nodes_;
  size_t index_ = 0;
};
