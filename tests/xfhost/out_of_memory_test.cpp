// Memory running out is a clean answer from every command: status 2, what it was doing, and
// the file it would have written as it was, with no temporary file beside it.

#include <gtest/gtest.h>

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

// A million keys: far more than the limit to read, hold and write.
std::string LargeScene() {
  std::string text = R"({"nodes": [{"name": "big", "controller": "Linear Transform", "keys": [)";
  for (int t = 0; t < 1000000; ++t)
    text += (t ? "," : "") + std::string(R"({"time": )") + std::to_string(t) +
            R"(, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]})";
  return text + "]}]}";
}

TEST(XfhostOutOfMemory, EachCommandSaysWhatItWasDoingAndKeepsTheOldOutput) {
  if (kSanitized) GTEST_SKIP() << "no address space limit under a sanitizer";
  ScratchDir dir;
  // Two nodes, so that --jobs 2 runs two threads.
  std::vector<TestNode> nodes;
  for (const char* name : {"a", "b"})
    nodes.push_back({name,
                     "Smooth Transform",
                     "constant",
                     "cycle",
                     {{0, Identity()}, {960, {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3}}}});
  const std::string small = dir.Write("small.json", SceneJson(nodes).dump());
  const std::string large = dir.Write("large.json", LargeScene());
  const std::string largeFile = dir / "large.xfs";
  ASSERT_EQ(RunXfhost({"save", large, largeFile}).status, 0);
  XfhostIo limited;
  limited.addressSpace = kAddressSpace;
  // The limit lets the program start and do small work, so what fails below is the size.
  const XfhostRun start = RunXfhostWith({"save", small, dir / "small.xfs"}, limited);
  ASSERT_EQ(start.status, 0) << start.err;

  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string out = dir / "out";
  const Case cases[] = {
      {{"save", large, out + ".xfs"}, "xfhost save: out of memory while loading " + large},
      {{"save", largeFile, out + ".json"}, "xfhost save: out of memory while loading " + largeFile},
      {{"eval", small, "--range", "0:2000000000", "--max-samples", "5000000000", "-o",
        out + ".txt"},
       "xfhost eval: out of memory while evaluating"},
      {{"eval", small, "--range", "0:2000000000", "--max-samples", "5000000000", "--jobs", "2",
        "-o", out + ".txt"},
       "xfhost eval: out of memory while evaluating"},
      {{"export", small, "--range", "0:999000", "--step", "1", "-o", out + ".glb"},
       "xfhost export: out of memory while exporting"},
      {{"export", small, "--range", "0:999000", "--step", "1", "--jobs", "2", "-o", out + ".glb"},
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
