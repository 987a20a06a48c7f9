// Memory running out is a clean answer from every command: status 2, what it was doing, and
// the file it would have written as it was, with no temporary file beside it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

// Room to start and to run a small scene, as `ulimit -v` gives it.
constexpr uint64_t kAddressSpace = uint64_t(96) << 20;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // the sanitizers reserve far more address space than that
#else
constexpr bool kSanitized = false;
#endif

// One node of `keys` keys, as scene JSON.
std::string OneNodeScene(int keys) {
  std::string text = R"({"nodes": [{"name": "big", "controller": "Linear Transform", "keys": [)";
  for (int t = 0; t < keys; ++t)
    text += (t ? "," : "") + std::string(R"({"time": )") + std::to_string(t) +
            R"(, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [)" + std::to_string(t % 7) +
            ", 0, 0]]}";
  return text + "]}]}";
}

// Many nodes of many turning keys: small to load, but what the controllers keep to evaluate
// fast grows with every segment evaluated, beyond the limit.
std::vector<TestNode> KeptMemoryNodes() {
  std::vector<TestNode> nodes;
  for (int n = 0; n < 600; ++n) {
    TestNode node{"n" + std::to_string(n),
                  n % 2 ? "Smooth Transform" : "Linear Transform",
                  "constant",
                  "constant",
                  {}};
    for (int k = 0; k < 65; ++k) {
      const float a = 0.1f * float(k + n), s = 1 + 0.01f * float(k % 5);
      node.keys.push_back({k * 1000,
                           {s * std::cos(a), s * std::sin(a), 0, -std::sin(a), std::cos(a), 0, 0, 0,
                            1 + 0.02f * float(k % 3), float(k), 0, 0}});
    }
    nodes.push_back(node);
  }
  return nodes;
}

TEST(XfhostOutOfMemory, EachCommandSaysWhatItWasDoingAndKeepsTheOldOutput) {
  if (kSanitized) GTEST_SKIP() << "no address space limit under a sanitizer";
  ScratchDir dir;
  // A million keys: far more than the limit to read, hold and write.
  const std::string large = dir.Write("large.json", OneNodeScene(1000000));
  // Scene files, loaded within the limit: values are written as they are made, so what runs
  // out while evaluating is what the controllers keep, or a copy for each thread of a large
  // node.
  const std::string kept = dir / "kept.xfs", wide = dir / "wide.xfs";
  ASSERT_EQ(
      RunXfhost({"save", dir.Write("kept.json", SceneJson(KeptMemoryNodes()).dump()), kept}).status,
      0);
  ASSERT_EQ(RunXfhost({"save", dir.Write("wide.json", OneNodeScene(200000)), wide}).status, 0);
  const std::string largeFile = dir / "large.xfs";
  ASSERT_EQ(RunXfhost({"save", large, largeFile}).status, 0);
  XfhostIo limited;
  limited.addressSpace = kAddressSpace;
  // The limit lets the program start, load these scenes and do small work on two threads, so
  // what fails below is the size of the work.
  for (const std::string& scene : {kept, wide}) {
    const XfhostRun start =
        RunXfhostWith({"eval", scene, "--range", "0:0", "--jobs", "2"}, limited);
    ASSERT_EQ(start.status, 0) << start.err;
  }

  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string out = dir / "out";
  const Case cases[] = {
      {{"save", large, out + ".xfs"}, "xfhost save: out of memory while loading " + large},
      {{"save", largeFile, out + ".json"}, "xfhost save: out of memory while loading " + largeFile},
      {{"eval", kept, "--range", "0:64000:37", "-o", out + ".txt"},
       "xfhost eval: out of memory while evaluating"},
      {{"eval", wide, "--range", "0:20000", "--jobs", "2", "-o", out + ".txt"},
       "xfhost eval: out of memory while evaluating"},
      {{"export", kept, "--range", "0:64000", "--step", "37", "-o", out + ".glb"},
       "xfhost export: out of memory while exporting"},
      {{"export", kept, "--range", "0:64000", "--step", "37", "--jobs", "2", "-o", out + ".glb"},
       "xfhost export: out of memory while exporting"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& argument : c.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const std::string old = dir.Write(c.arguments.back(), "the old output");
    const XfhostRun run = RunXfhostWith(c.arguments, limited);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.message + "\n");
    EXPECT_EQ(ReadText(old), "the old output");
  }
  for (const std::string& name : dir.Names()) EXPECT_NE(name[0], '.') << name;
}

}  // namespace
