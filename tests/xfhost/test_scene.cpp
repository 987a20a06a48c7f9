/*
 * Turns test nodes into the scene JSON the program reads, and supplies two ready matrices for
 * their keys.
 */
#include "xfhost/test_scene.h"

nlohmann::json SceneJson(const std::vector<TestNode>& nodes, int ticksPerFrame) {
  nlohmann::json list = nlohmann::json::array();
  for (const TestNode& node : nodes) {
    nlohmann::json keys = nlohmann::json::array();
    for (const TestKey& key : node.keys) {
      nlohmann::json matrix = nlohmann::json::array();
      // Row r starts at element 3 * r, so r = 3 takes elements 9 to 11, the translation. Widening
      // a float to double loses nothing, so the JSON can carry its exact value.
      for (int r = 0; r < 4; ++r)
        matrix.push_back({double(key.matrix[3 * r]), double(key.matrix[3 * r + 1]),
                          double(key.matrix[3 * r + 2])});
      nlohmann::json k = {{"time", key.time}, {"matrix", matrix}};
      // An unselected key gets no "selected" member at all, rather than a false one.
      if (key.selected) k["selected"] = true;
      keys.push_back(k);
    }
    list.push_back({{"name", node.name},
                    {"controller", node.controller},
                    {"out_of_range", {{"before", node.before}, {"after", node.after}}},
                    {"keys", keys}});
  }
  return {{"ticks_per_frame", ticksPerFrame}, {"nodes", list}};
}

Matrix Identity() {
  return {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
}

Matrix Translation(float x, float y, float z) {
  return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
}
