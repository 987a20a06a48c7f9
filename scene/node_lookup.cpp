// Nodes by name, the one lookup behind every host's --node and nodes=.

#include <algorithm>

#include "scene/live_scene.h"

bool LiveScene::FindNode(const std::string& name, size_t& index) const {
  for (index = 0; index < nodes_.size(); ++index)
    if (nodes_[index].name == name) return true;
  return false;
}

bool LiveScene::FindNodes(const std::vector<std::string>& names, std::vector<const Node*>& found,
                          std::string& error) const {
  found.clear();
  for (const std::string& name : names) {
    size_t index = 0;
    if (!FindNode(name, index)) {
      error = "no node named \"" + name + "\"";
      return false;
    }
  }
  for (const Node& node : nodes_)
    if (names.empty() || std::find(names.begin(), names.end(), node.name) != names.end())
      found.push_back(&node);
  return true;
}
