// The sign of a zero in scene JSON: a matrix element written -0 (or -0.0) is the float -0,
// through the controllers, scene files and the JSON they are printed as.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "xfhost/run_xfhost.h"

namespace {

using nlohmann::json;

// Rows of a key's matrix as written, and whether each element is a negative zero.
const char* const kRows = "[[-0, 0, -0.0], [0, 1, 0], [0, 0, 1], [-0, 0.0, -0]]";
const bool kNegative[4][3] = {
    {true, false, true}, {false, false, false}, {false, false, false}, {true, false, true}};

std::string SceneText(const char* time) {
  return std::string(R"({"nodes": [{"name": "n", "controller": "Smooth Transform", "keys": [)") +
         R"({"time": )" + time + R"(, "matrix": )" + kRows + "}]}]}";
}

void ExpectSigns(const std::string& printed) {
  const json key = json::parse(printed)["nodes"][0]["keys"][0];
  EXPECT_EQ(key["time"], 0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(std::signbit(key["matrix"][r][c].get<double>()), kNegative[r][c])
          << "[" << r << "][" << c << "]";
}

TEST(XfhostNegativeZero, MatrixElementsKeepTheSignAndTimesAreZero) {
  // A time written -0 is the integer 0, as any integer field takes it.
  for (const char* time : {"0", "-0"}) {
    SCOPED_TRACE(time);
    ScratchDir dir;
    const std::string scene = dir.Write("scene.json", SceneText(time));
    const XfhostRun printed = RunXfhost({"load", scene});
    ASSERT_EQ(printed.status, 0) << printed.err;
    ExpectSigns(printed.out);
    // Saved as a scene file and as JSON, then loaded again: the same text.
    for (const char* out : {"again.xfs", "again.json"}) {
      ASSERT_EQ(RunXfhost({"save", scene, dir / out}).status, 0) << out;
      const XfhostRun reloaded = RunXfhost({"load", dir / out});
      ASSERT_EQ(reloaded.status, 0) << reloaded.err;
      EXPECT_EQ(reloaded.out, printed.out) << out;
    }
  }
}

}  // namespace
