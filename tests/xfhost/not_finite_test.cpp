// Results that are not finite are written as they are, with one warning at the end that counts
// them and names the first.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

TEST(XfhostNotFinite, PowCountsThemAndNamesTheFirstLine) {
  const std::string singular = "1 0 0 0 1 0 0 0 0 0 0 0\n";
  const std::string input = "# a comment\n1 0 0 0 1 0 0 0 1 2 0 0\n" + singular +
                            "1 0 0 0 1 0 0 0 1 0 0 0\n" + singular + "1 nan 0 0 1 0 0 0 1 0 0 0\n";
  XfhostIo io;
  io.input = input;
  const struct {
    std::vector<std::string> arguments;
    std::string warning;
  } cases[] = {
      {{"pow", "--exponent", "-1"}, "3 results are not finite; the first at line 3"},
      // Every power of the NaN line counts, whatever the engine makes of it.
      {{"pow", "--exponent", "2,-1,0.5", "--jobs", "2"},
       "5 results are not finite; the first at line 3"},
      {{"pow", "--exponent", "2"}, "1 result is not finite; the first at line 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const XfhostRun run = RunXfhostWith(c.arguments, io);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "xfhost pow: warning: " + c.warning + "\n");
    // Written as they are: a line for every matrix and exponent.
    const size_t exponents = c.arguments[2].size() > 2 ? 3 : 1;
    // The comment line prints nothing, which leaves 5 matrices. The length of the argument tells a
    // list from a single exponent: "-1" has 2 characters, "2,-1,0.5" has 8.
    EXPECT_EQ(size_t(std::count(run.out.begin(), run.out.end(), '\n')), 5 * exponents);
  }
  // The same exponent on a matrix that has an inverse must give no warning.
  io.input = "1 0 0 0 1 0 0 0 1 2 0 0\n";
  EXPECT_EQ(RunXfhostWith({"pow", "--exponent", "-1"}, io).err, "");
}

TEST(XfhostNotFinite, EvalCountsThemAndNamesTheFirstTimeAndNode) {
  ScratchDir dir;
  // The step between keys at opposite ends of the float range overflows.
  const std::string scene = dir.Write(
      "scene.json", SceneJson({{"fine",
                                "Linear Transform",
                                "constant",
                                "constant",
                                {{0, Identity()}, {160, Translation(1, 0, 0)}}},
                               {"too far",
                                "Linear Transform",
                                "constant",
                                "constant",
                                {{0, Translation(3e38f, 0, 0)}, {160, Translation(-3e38f, 0, 0)}}}})
                        .dump());
  const XfhostRun run = RunXfhost({"eval", scene, "--range", "0:160:40"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "xfhost eval: warning: 3 results are not finite; the first at time 40 of node "
            "\"too far\"\n");
  const XfhostRun frames =
      RunXfhost({"eval", scene, "--frames", "--at", "0", "--at", "1", "--node", "fine"});
  EXPECT_EQ(frames.err, "");
}

}  // namespace
