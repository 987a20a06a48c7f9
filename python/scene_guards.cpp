/*
 * Takes the locks through which Python threads share a scene, and keeps one slot, an id with a
 * controller lock, beside each node as nodes come and go. The single-node guards hold the scene
 * first and then turn a handle's id into an index, which stays right only while the scene is held.
 * Destructors do the unlocking.
 */
#include "python/scene_guards.h"

#include <memory>

NodesRead::NodesRead(const SceneState& scene)
    : scene_(scene), lock_(scene.nodes_, std::defer_lock) {
  WaitWithoutGil(lock_);
}

NodesChange::NodesChange(SceneState& scene) : scene_(scene), lock_(scene.nodes_, std::defer_lock) {
  WaitWithoutGil(lock_);
}

uint64_t NodesChange::AddNode(const std::string& name, const std::string& className,
                              std::string& error) {
  // Everything that can fail comes before the node is added, so that slots and nodes stay one
  // for one.
  scene_.slots_.reserve(scene_.slots_.size() + 1);
  auto inUse = std::make_unique<std::mutex>();
  if (!scene_.live_.AddNode(name, className, error)) return 0;
  scene_.slots_.push_back({scene_.nextId_++, std::move(inUse)});
  return scene_.slots_.back().id;
}

void NodesChange::AdoptNewNodes() {
  // New nodes must follow the known ones: with 2 slots and 5 nodes, the last 3 get ids.
  while (scene_.slots_.size() < scene_.live_.Nodes().size())
    scene_.slots_.push_back({scene_.nextId_++, std::make_unique<std::mutex>()});
}

bool NodesChange::RemoveNode(const std::string& name) {
  size_t index = 0;
  if (!scene_.live_.FindNode(name, index)) return false;
  scene_.live_.RemoveNode(name);
  // Later slots move down with their nodes but keep their ids.
  scene_.slots_.erase(scene_.slots_.begin() + std::ptrdiff_t(index));
  return true;
}

ControllersInUse::ControllersInUse(const NodesRead& nodes) {
  locks_.reserve(nodes.Nodes().size());
  for (size_t i = 0; i < nodes.Nodes().size(); ++i) {
    locks_.emplace_back(nodes.InUse(i), std::defer_lock);
    WaitWithoutGil(locks_.back());
  }
}

namespace {

template <typename Nodes>
size_t IndexOfLiveNode(const Nodes& nodes, uint64_t id) {
  size_t index = 0;
  if (!nodes.IndexOf(id, index)) throw py::value_error("the node was removed from its scene");
  return index;
}

}  // namespace

// Members are built in declaration order, so a removed node throws with the scene held, and
// unwinding frees it.
NodeInUse::NodeInUse(const NodeHandle& handle)
    : nodes_(*handle.scene),
      index_(IndexOfLiveNode(nodes_, handle.id)),
      inUse_(nodes_.InUse(index_), std::defer_lock) {
  WaitWithoutGil(inUse_);
}

NodeEdit::NodeEdit(const NodeHandle& handle)
    : nodes_(*handle.scene), index_(IndexOfLiveNode(nodes_, handle.id)) {}
