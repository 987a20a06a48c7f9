// Keys whose first element has the bits of the set command (3, a denormal float) are keyed
// as they are, in both classes.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

using nlohmann::json;

TEST(XfhostKeys, AFirstElementWithTheBitsOfTheSetCommandIsKeyedAsItIs) {
  // The bits are copied, not converted: this is 3 * 2^-149, about 4.2e-45, while 3.0f has other
  // bits.
  const float setBits = std::bit_cast<float>(uint32_t{3});
  Matrix first = Translation(1, 2, 3);
  first[0] = setBits;
  Matrix second = Identity();
  second[0] = setBits;
  // The second key has the bits at element 4 as well, which is row 1, column 1.
  second[4] = setBits;
  for (const char* controller : {"Linear Transform", "Smooth Transform"}) {
    SCOPED_TRACE(controller);
    ScratchDir dir;
    const std::vector<TestNode> nodes = {
        {"n", controller, "constant", "constant", {{0, first}, {4800, second}}}};
    const std::string scene = dir.Write("scene.json", SceneJson(nodes).dump());
    const XfhostRun load = RunXfhost({"load", scene});
    ASSERT_EQ(load.status, 0) << load.err;
    // The keys are copied out because the parsed document is a temporary that is gone after this
    // statement.
    const json keys = json::parse(load.out)["nodes"][0]["keys"];
    ASSERT_EQ(keys.size(), 2u) << load.out;
    for (size_t k = 0; k < 2; ++k) {
      // The check below compares bits, since a tolerance would take zero for so small a number.
      const Matrix& expected = k == 0 ? first : second;
      for (int i = 0; i < 12; ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(keys[k]["matrix"][i / 3][i % 3].get<float>()),
                  std::bit_cast<uint32_t>(expected[i]))
            << "key " << k << ", element " << i;
    }
  }
}

}  // namespace
