/*
 * Compares two scenes from the top down, scene to nodes to keys, stopping at the first difference.
 * The other two functions sort a copy of a scene by key time and test a scene against the limits
 * of the JSON form.
 */
#include "fuzz/scene_compare.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

bool SameElements(const Matrix3& a, const Matrix3& b) {
  // Comparing bytes makes 0.0 and -0.0 differ and lets a NaN equal itself, which == on floats
  // would not do.
  return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

bool SameKey(const SceneKey& a, const SceneKey& b) {
  return a.time == b.time && SameElements(a.value, b.value) && a.selected == b.selected;
}

bool SameNode(const SceneNode& a, const SceneNode& b) {
  // The four-iterator std::equal also fails when the key counts differ, so neither list is read
  // past its end.
  return a.name == b.name && a.controller == b.controller && a.ortBefore == b.ortBefore &&
         a.ortAfter == b.ortAfter &&
         std::equal(a.keys.begin(), a.keys.end(), b.keys.begin(), b.keys.end(), SameKey);
}

}  // namespace

bool SameScene(const Scene& a, const Scene& b) {
  return a.ticksPerFrame == b.ticksPerFrame &&
         std::equal(a.nodes.begin(), a.nodes.end(), b.nodes.begin(), b.nodes.end(), SameNode);
}

Scene WithKeysInTimeOrder(Scene scene) {
  // The scene came by value, so the caller's keys keep their order. Stable sorting keeps keys of
  // equal time in their given order.
  for (SceneNode& node : scene.nodes)
    std::stable_sort(node.keys.begin(), node.keys.end(),
                     [](const SceneKey& a, const SceneKey& b) { return a.time < b.time; });
  return scene;
}

bool JsonCanHold(const Scene& scene) {
  if (scene.ticksPerFrame < 1 || scene.ticksPerFrame > 4800 * 3600) return false;
  std::set<std::string> names;
  for (const SceneNode& node : scene.nodes) {
    // The second member of insert's result is false for a name already in the set, which is how a
    // duplicate is found.
    if (node.name.empty() || !names.insert(node.name).second) return false;
    if (node.ortBefore < 1 || node.ortBefore > 7 || node.ortAfter < 1 || node.ortAfter > 7)
      return false;
    std::set<TimeValue> times;
    for (const SceneKey& key : node.keys) {
      if (!times.insert(key.time).second) return false;
      for (const auto& row : key.value.m)
        for (float x : row)
          if (!std::isfinite(x)) return false;
    }
  }
  return true;
}
