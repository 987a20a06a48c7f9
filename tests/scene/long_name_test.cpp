// Node names of any length survive `xfhost save` and `xfhost load`.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

using nlohmann::json;

TEST(XfhostNames, LongNamesComeBackWhole) {
  // The lengths sit just below, at and just above 4096, with 20000 well past it.
  for (size_t length : {4095u, 4096u, 4097u, 20000u}) {
    SCOPED_TRACE(length);
    ScratchDir dir;
    std::string name(length, 'n');
    // The two bytes overwrite the last two n's, so the size stays `length`. At 4097 they land at
    // indexes 4095 and 4096, where a cut after 4096 bytes would split the character.
    name.replace(length - 2, 2, "\xc3\xa9");  // ends in a two-byte character
    const std::vector<TestNode> nodes = {
        {name, "Linear Transform", "constant", "constant", {{0, Identity()}}}};
    const std::string scene = dir.Write("scene.json", SceneJson(nodes).dump());
    ASSERT_EQ(RunXfhost({"save", scene, dir / "saved.xfs"}).status, 0);
    const XfhostRun load = RunXfhost({"load", dir / "saved.xfs"});
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(json::parse(load.out)["nodes"][0]["name"].get<std::string>(), name);
  }
}

}  // namespace
