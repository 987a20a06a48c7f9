// `eval` and `export` with --jobs: the nodes spread over threads give the output, the file, the
// messages and the status of one thread, in the nodes' order.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

// c and s already carry the scale, so all three axes are scaled alike and the turn is about z.
// Turn(90, 2, 1) gives about 0 2 0, -2 0 0, 0 0 2 and then the translation 1 -1 0.5.
Matrix Turn(float degrees, float scale, float x) {
  const float a = degrees * float(M_PI) / 180, c = scale * std::cos(a), s = scale * std::sin(a);
  return {c, s, 0, -s, c, 0, 0, 0, scale, x, -x, 0.5f * x};
}

// Nodes of both classes and all out-of-range types, with many keys on some and one on another,
// so that threads finish in an order other than the nodes'.
std::vector<TestNode> ManyNodes() {
  const char* const types[] = {"constant",  "cycle",  "loop",
                               "ping-pong", "linear", "relative-repeat"};
  std::vector<TestNode> nodes;
  for (int n = 0; n < 12; ++n) {
    // The two types of a node lie three apart in the list, so they differ in each node: node 0
    // gets constant and ping-pong, node 4 linear and cycle.
    TestNode node{"node " + std::to_string(n),
                  n % 2 ? "Smooth Transform" : "Linear Transform",
                  types[n % 6],
                  types[(n + 3) % 6],
                  {}};
    // Between 2 and 12 keys in no steady order: node 0 has 2, node 1 has 9, node 2 has 5, node 3
    // has 12. Node 5 is the one with a single key.
    const int keys = n == 5 ? 1 : 2 + (n * 7) % 11;
    for (int k = 0; k < keys; ++k)
      node.keys.push_back(
          {k * 480 + n * 37, Turn(float(40 * k + n), 1 + 0.1f * float(k), k - 2.0f)});
    nodes.push_back(node);
  }
  return nodes;
}

TEST(XfhostNodeJobs, EvalGivesOneThreadsOutputInEveryFormat) {
  ScratchDir dir;
  const std::string scene = dir.Write("scene.json", SceneJson(ManyNodes()).dump());
  for (const char* format : {"text", "csv", "json"}) {
    SCOPED_TRACE(format);
    // The keys lie between 0 and 5391 (node 3: 111 + 11 * 480), so this range reaches past both
    // ends of every node and brings the out-of-range types into play.
    const std::vector<std::string> base = {"eval",        scene,      "--range",
                                           "-800:6000:7", "--format", format};
    std::vector<std::string> one = base, four = base, all = base;
    one.insert(one.end(), {"--jobs", "1"});
    four.insert(four.end(), {"--jobs", "4"});
    all.insert(all.end(), {"--jobs", "0"});
    const XfhostRun single = RunXfhost(one);
    ASSERT_EQ(single.status, 0) << single.err;
    // Equal outputs would prove little if they were nearly empty.
    ASSERT_GT(single.out.size(), 100000u);
    for (const auto& arguments : {four, all}) {
      const XfhostRun threaded = RunXfhost(arguments);
      EXPECT_EQ(threaded.status, 0) << threaded.err;
      EXPECT_EQ(threaded.err, single.err);
      // Compared inside EXPECT_TRUE because EXPECT_EQ would print both outputs, over 100000 bytes
      // each, when they differ.
      EXPECT_TRUE(threaded.out == single.out) << "--jobs " << arguments.back();
    }
  }
}

TEST(XfhostNodeJobs, ExportWritesOneThreadsFileAndMessages) {
  ScratchDir dir;
  std::vector<TestNode> nodes = ManyNodes();
  for (TestNode& node : nodes) node.before = node.after = "constant";
  const std::string scene = dir.Write("scene.json", SceneJson(nodes).dump());
  for (const char* form : {"--up=z", "--flat"}) {
    SCOPED_TRACE(form);
    const XfhostRun one = RunXfhost({"export", scene, "-o", dir / "one.glb", form, "--jobs", "1"});
    ASSERT_EQ(one.status, 0) << one.err;
    const XfhostRun four =
        RunXfhost({"export", scene, "-o", dir / "four.glb", form, "--jobs", "4"});
    // Both forms write to the same names, so going on after a failed run could compare a file left
    // by the form before.
    ASSERT_EQ(four.status, 0) << four.err;
    EXPECT_EQ(four.err, one.err);
    EXPECT_TRUE(ReadBytes(dir / "one.glb") == ReadBytes(dir / "four.glb"));
  }
}

TEST(XfhostNodeJobs, ExportNamesTheFirstFailingNodeAsOneThreadDoes) {
  ScratchDir dir;
  std::vector<TestNode> nodes = ManyNodes();
  for (TestNode& node : nodes) node.before = node.after = "constant";
  // Two nodes whose linear extrapolation overflows; the earlier one is the one to name.
  for (int n : {3, 9}) {
    // The first number grows from 1 to 1e20 in 160 ticks; carried on at that rate it would be 1e40
    // at time 320, past the float maximum of about 3.4e38.
    nodes[n].after = "linear";
    nodes[n].keys = {{0, Identity()}, {160, {1e20f, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}}};
  }
  const std::string scene = dir.Write("scene.json", SceneJson(nodes).dump());
  const XfhostRun one =
      RunXfhost({"export", scene, "-o", dir / "a.glb", "--step", "7", "--range", "0:6000"});
  ASSERT_NE(one.status, 0);
  EXPECT_NE(one.err.find("node 3"), std::string::npos) << one.err;
  const XfhostRun four = RunXfhost(
      {"export", scene, "-o", dir / "a.glb", "--step", "7", "--range", "0:6000", "--jobs", "4"});
  EXPECT_EQ(four.status, one.status);
  EXPECT_EQ(four.err, one.err);
  // Neither failed run may leave a.glb or a temporary file behind.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"scene.json"});
}

}  // namespace
