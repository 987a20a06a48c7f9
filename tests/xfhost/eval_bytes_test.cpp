// `eval` writes its values as it makes them; the bytes stay those it wrote when it made the
// whole output first: their checksums below were recorded from that build (commit 083a46f),
// for every form, on one thread and on several.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

// FNV-1a, 64 bits: enough to tell outputs apart, short enough to write down.
uint64_t Checksum(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Names that csv quotes and JSON escapes, both classes, awkward numbers, every out-of-range
// type, and a node whose linear extrapolation leaves the floats (null in JSON, and the
// warning) — over more values a node than one piece of output holds.
std::vector<TestNode> Nodes() {
  const Matrix turn = {0.8660254f, 0.5f, 0, -0.5f,    0.8660254f, 0,
                       0,          0,    1, 3.14159f, -2.71828f,  1e-7f};
  const Matrix shear = {1.5f, 0.8f, 0, 0, 0.6f, 0, 0, 0, 1, 100000.5f, 1.0f / 3, -1e30f};
  const Matrix mirror = {-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0};
  return {
      {"plain", "Linear Transform", "cycle", "linear", {{-480, Identity()}, {4800, turn}}},
      {"a \"quoted\", name\n\xc3\xa9",
       "Smooth Transform",
       "ping-pong",
       "relative-repeat",
       {{0, shear}, {333, turn}, {7201, mirror}}},
      {"overflow",
       "Linear Transform",
       "loop",
       "linear",
       {{0, Identity()}, {160, {1e20f, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}}}},
  };
}

struct Case {
  std::vector<std::string> options;
  uint64_t text, csv, json;  // of standard output and standard error together
};

TEST(XfhostEvalBytes, AreThoseOfTheOutputMadeWhole) {
  ScratchDir dir;
  const std::string scene = dir.Write("scene.json", SceneJson(Nodes()).dump());
  const Case cases[] = {
      {{"--range", "-900:12000:5"}, 0x3059215203a19bdc, 0xea9e113ce1eb6927, 0x3d378014385cce6e},
      {{"--frames"}, 0x91f48a55a8d938c3, 0xf532c39823b529ea, 0xae8d11e77120d535},
      {{"--node", "overflow", "--at", "7", "--at", "-3", "--range", "0:2000:400"},
       0x291de90c12ba22cf,
       0x1b56c711377ec598,
       0x76c2e301a5c9033a},
  };
  for (const Case& c : cases) {
    for (const char* jobs : {"1", "3"}) {
      for (const auto& [format, expected] :
           {std::pair{"text", c.text}, std::pair{"csv", c.csv}, std::pair{"json", c.json}}) {
        std::vector<std::string> arguments = {"eval", scene, "--format", format, "--jobs", jobs};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const XfhostRun run = RunXfhost(arguments);
        SCOPED_TRACE(std::string(format) + " " + c.options[0] + " --jobs " + jobs);
        EXPECT_EQ(Checksum(run.out + run.err + std::to_string(run.status)), expected)
            << std::hex << Checksum(run.out + run.err + std::to_string(run.status));
      }
    }
  }
}

}  // namespace
