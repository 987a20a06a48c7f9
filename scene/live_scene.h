#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/module_loader.h"
#include "hostapi/control.h"
#include "hostapi/scene_stream.h"
#include "scene/owned_control.h"
#include "scene/scene_model.h"

// A scene whose nodes hold live controllers of the module, created through its class
// descriptors and driven only through the host's controller interface.
class LiveScene {
 public:
  struct Node {
    std::string name;
    OwnedControl controller;
  };

  explicit LiveScene(const ModuleLibrary& module) : module_(module) {}
  LiveScene(const LiveScene&) = delete;
  LiveScene& operator=(const LiveScene&) = delete;

  // Creates one controller per node and keys it as a host would, the nodes spread over `jobs`
  // threads (0: one per core). False with `error` naming the JSON path when a node names no
  // class of the module.
  bool Build(const Scene& scene, std::string& error, int jobs = 1);
  // The scene as the controllers now hold it.
  Scene Describe() const;
  // Adds a node with a new controller of the class with display name `className`. Null with
  // `error` naming the field ("name" or "controller") and what was expected when the name is
  // blank, taken or not UTF-8 or no class of the module has that name.
  Control* AddNode(const std::string& name, const std::string& className, std::string& error);
  // Removes the node named `name` and releases its controller; false when there is none.
  bool RemoveNode(const std::string& name);

  void Save(ISave& stream) const;
  // False with `error` saying what is wrong and `offset` where, for a damaged scene file.
  bool Load(ILoad& stream, std::string& error);

  // The module whose classes the controllers are.
  const ModuleLibrary& Module() const { return module_; }
  int TicksPerFrame() const { return ticksPerFrame_; }
  // Positive values only, as the host takes them.
  void SetTicksPerFrame(int ticks);
  const std::vector<Node>& Nodes() const { return nodes_; }
  // The nodes named in `names`, in the scene's order and each once however often it is named;
  // every node when `names` is empty. False with `error` = `no node named "N"` for the first
  // name that names no node.
  bool FindNodes(const std::vector<std::string>& names, std::vector<const Node*>& found,
                 std::string& error) const;
  // The index among Nodes() of the node named `name`; false when no node is.
  bool FindNode(const std::string& name, size_t& index) const;
  // The absolute value of a node's controller at t.
  static Matrix3 Evaluate(Control& controller, TimeValue t);
  // [first key, last key] of a node, or empty without keys.
  static Interval KeyRange(Control& controller);
  // The first and last whole frame inside `keys`; false when no whole frame lies inside.
  static bool FramesWithin(const Interval& keys, int ticksPerFrame, int64_t& first, int64_t& last);
  // Makes or changes the key at t as a person keys a value in animate mode.
  static void SetKey(Control& controller, TimeValue t, const Matrix3& value);

 private:
  // Adds a node whose name has passed the node check.
  void Append(Node node);

  const ModuleLibrary& module_;
  int ticksPerFrame_ = 160;
  std::vector<Node> nodes_;
  // Each node's index in nodes_ by its name, so that a scene of n nodes builds in time
  // linear in n.
  std::unordered_map<std::string, size_t> indexOfName_;
};
