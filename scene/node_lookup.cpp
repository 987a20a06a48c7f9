// Nodes by name, the one lookup behind every host's --node and nodes=.

#include <algorithm>

#include "scene/live_scene.h"

bool LiveScene::FindNode(const std::string& name, size_t& index) const {
  const auto entry = indexOfName_.find(name);
  if (entry == indexOfName_.end()) return false;
  index = entry->second;
  return true;
}

bool LiveScene::FindNodes(const std::vector<std::string>& names, std::vector<const Node*>& found,
                          std::string& error) const {
  found.clear();
  // Indices are gathered first, so an unknown name returns with found still empty.
  std::vector<size_t> indices;
  for (const std::string& name : names) {
    size_t index = 0;
    if (!FindNode(name, index)) {
      error = "no node named \"" + name + "\"";
      return false;
    }
    indices.push_back(index);
  }
  if (names.empty()) {
    // These point into nodes_, so they hold only until a node is added or removed.
    for (const Node& node : nodes_) found.push_back(&node);
    return true;
  }
  // The scene's order, each node once.
  std::sort(indices.begin(), indices.end());
  // unique drops only neighbouring repeats, so it needs the sort: 2, 0, 2 becomes 0, 2, 2 and then
  // 0, 2.
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  for (size_t index : indices) found.push_back(&nodes_[index]);
  return true;
}
