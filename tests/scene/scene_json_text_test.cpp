// Scene JSON text is laid out as the JSON library lays out the same value with an indent of 2.

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scene/scene_json.h"

namespace {

SceneKey Key(TimeValue time, std::vector<float> elements, bool selected) {
  SceneKey key;
  key.time = time;
  // Fills the four rows of three by cycling through the list, so it must not be empty: five
  // elements land as 0 1 2, 3 4 0, 1 2 3, 4 0 1, and a single 2.5 fills all twelve.
  for (int i = 0; i < 12; ++i) key.value.m[i / 3][i % 3] = elements[i % elements.size()];
  key.selected = selected;
  return key;
}

TEST(SceneJsonText, IsTheLibrarysLayoutOfTheSameValue) {
  const float least = std::numeric_limits<float>::denorm_min();
  const float largest = std::numeric_limits<float>::max();
  Scene nodeWithoutKeys;
  nodeWithoutKeys.nodes.push_back({"still", "Linear Transform", 2, 7, {}});
  Scene manyKinds;
  manyKinds.ticksPerFrame = 1;
  manyKinds.nodes.push_back({"w\u00e9\u00e9 \"q\" \\ \t\x01 \U0001F600",
                             "Smooth Transform",
                             3,
                             0,
                             {Key(-5, {-0.0f, 0.1f, least, -largest, 1.0f / 3}, true),
                              Key(0x7fffffff, {1, 0, 0, 0, 1}, false)}});
  manyKinds.nodes.push_back({"b", "Linear Transform", 1, 1, {Key(0, {2.5f}, false)}});
  for (const Scene& scene : {Scene{}, nodeWithoutKeys, manyKinds}) {
    // Parsing and dumping again sorts object keys and respells numbers and escapes, so the text
    // must already have them that way. A negative zero has to be written -0.0, since -0 would
    // parse as an integer and come back as 0. The values themselves are not compared with the
    // scene's.
    const std::string text = SceneToJson(scene);
    EXPECT_EQ(text, nlohmann::json::parse(text).dump(2) + "\n");
  }
}

}  // namespace
