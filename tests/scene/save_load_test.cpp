// `xfhost save` and `xfhost load`: scenes written to scene files and read back into new
// controllers.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "xfhost/eval_rows.h"
#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

using nlohmann::json;

// A turn above 90 degrees, a shear with a non-uniform scale and a half turn; the second key
// is selected.
std::vector<TestKey> TurningKeys() {
  // The twelve numbers of a key are four rows of three, the last being the translation; the turned
  // x and y axes are the rows (c, s, 0) and (-s, c, 0).
  const float c = -0.70710677f, s = 0.70710677f;  // 135 degrees about z
  return {
      {0, Identity()},
      {2400, {c, s, 0, -s, c, 0, 0, 0, 1, 3, 0, 0}, true},
      {4800, {1.5f, 0, 0, 0.48f, 0.6f, 0, 0, 0, 1, 3, 3, 0}},
      {7200, {1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 3, 1}},
  };
}

const char* OtherClass(const std::string& controller) {
  return controller == "Linear Transform" ? "Smooth Transform" : "Linear Transform";
}

// Before, inside and after the keys, off the frame grid.
const std::vector<std::string> kRange = {"--range", "-3001:10001:37"};

// The range runs from -3001 to 10001 in steps of 37. The last sample is -3001 + 351 * 37 = 9986,
// since 10023 would pass the end, which makes 352 samples per node.
std::vector<std::string> Eval(const std::string& scene) {
  std::vector<std::string> arguments = {"eval", scene};
  arguments.insert(arguments.end(), kRange.begin(), kRange.end());
  return arguments;
}

struct RoundTrip {
  const char* controller;
  const char* before;
  const char* after;
};

// Every out-of-range type, on both classes.
const RoundTrip kRoundTrips[] = {
    {"Linear Transform", "constant", "cycle"},
    {"Smooth Transform", "loop", "ping-pong"},
    {"Linear Transform", "linear", "identity"},
    {"Smooth Transform", "relative-repeat", "constant"},
    {"Smooth Transform", "cycle", "linear"},
    {"Linear Transform", "ping-pong", "relative-repeat"},
};

// The second node has the same keys with the other class and the two out-of-range types swapped.
// Settings stored under the wrong node, or before and after exchanged, therefore show.
std::vector<TestNode> RoundTripNodes(const RoundTrip& r) {
  return {{"n", r.controller, r.before, r.after, TurningKeys()},
          {"other", OtherClass(r.controller), r.after, r.before, TurningKeys()}};
}

// The JSON scene, the saved file and the scene that load prints from it are evaluated in turn, and
// the three outputs must agree as text.
TEST(XfhostSaveLoad, SavedSceneEvaluatesToTheSameValues) {
  for (const RoundTrip& r : kRoundTrips) {
    SCOPED_TRACE(std::string(r.controller) + ", " + r.before + " / " + r.after);
    ScratchDir dir;
    const std::string scene = dir.Write("scene.json", SceneJson(RoundTripNodes(r), 100).dump());
    const std::string saved = dir / "saved.xfs";
    const XfhostRun save = RunXfhost({"save", scene, saved});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(save.out, "");
    EXPECT_EQ(save.err, "");
    // Saving leaves nothing beside its output, such as a temporary file.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"saved.xfs", "scene.json"}));
    EXPECT_EQ(ReadText(saved).substr(0, 4), "XFSC");

    const XfhostRun fromJson = RunXfhost(Eval(scene));
    const XfhostRun fromFile = RunXfhost(Eval(saved));
    ASSERT_EQ(fromJson.status, 0) << fromJson.err;
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    // Two nodes of 352 samples each. Without the count, the comparisons below would also pass on
    // outputs that were equally empty.
    ASSERT_EQ(ParseEvalText(fromJson.out).size(), 2 * 352u);
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not both outputs
    // of 704 rows.
    EXPECT_TRUE(fromFile.out == fromJson.out) << "the saved scene evaluates differently";

    // What load prints is a scene again, with the same values.
    const XfhostRun load = RunXfhost({"load", saved});
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(load.err, "");
    const std::string printed = dir.Write("printed.json", load.out);
    const XfhostRun fromPrinted = RunXfhost(Eval(printed));
    ASSERT_EQ(fromPrinted.status, 0) << fromPrinted.err;
    EXPECT_TRUE(fromPrinted.out == fromJson.out) << "the printed scene evaluates differently";
  }
}

TEST(XfhostSaveLoad, LoadPrintsTheSceneThatWasSaved) {
  for (const RoundTrip& r : kRoundTrips) {
    SCOPED_TRACE(std::string(r.controller) + ", " + r.before + " / " + r.after);
    ScratchDir dir;
    const std::vector<TestNode> nodes = RoundTripNodes(r);
    const std::string scene = dir.Write("scene.json", SceneJson(nodes, 100).dump());
    ASSERT_EQ(RunXfhost({"save", scene, dir / "saved.xfs"}).status, 0);
    const XfhostRun load = RunXfhost({"load", dir / "saved.xfs", "--format", "json"});
    ASSERT_EQ(load.status, 0) << load.err;
    json printed;
    try {
      // A parse error is caught here to put the printed text in the failure; FAIL then leaves the
      // test, so the checks below never see an unparsed scene.
      printed = json::parse(load.out);
    } catch (const json::exception& e) {
      FAIL() << "not json: " << e.what() << "\n" << load.out;
    }
    // With `value`, a missing member turns into a fallback that fails its check, here 0 against
    // 100, instead of throwing.
    EXPECT_EQ(printed.value("ticks_per_frame", 0), 100);
    const json& list = printed.value("nodes", json::array());
    // The sizes must match before the loop, as indexing a const json array past its end is
    // undefined.
    ASSERT_EQ(list.size(), nodes.size()) << load.out;
    for (size_t n = 0; n < nodes.size(); ++n) {
      const json& node = list[n];
      EXPECT_EQ(node.value("name", ""), nodes[n].name);
      EXPECT_EQ(node.value("controller", ""), nodes[n].controller);
      // The whole object is compared, so a missing, swapped or extra member fails.
      EXPECT_EQ(node.value("out_of_range", json()),
                json({{"before", nodes[n].before}, {"after", nodes[n].after}}));
      const json& keys = node.value("keys", json::array());
      ASSERT_EQ(keys.size(), nodes[n].keys.size()) << node;
      for (size_t k = 0; k < keys.size(); ++k) {
        const TestKey& key = nodes[n].keys[k];
        EXPECT_EQ(keys[k].value("time", int64_t(-1)), key.time);
        // An absent `selected` reads as false, so load may leave it out for keys that are not
        // selected.
        EXPECT_EQ(keys[k].value("selected", false), key.selected) << keys[k];
        const json& matrix = keys[k].value("matrix", json::array());
        ASSERT_EQ(matrix.size(), 4u) << keys[k];
        // Number i is at row i / 3, column i % 3: number 7 is row 2, column 1. `at` throws on a
        // row that is too short.
        for (int i = 0; i < 12; ++i)
          EXPECT_EQ(Bits(matrix[i / 3].at(i % 3).get<float>()), Bits(key.matrix[i]))
              << "key " << k << ", number " << i;
      }
    }
  }
}

TEST(XfhostSaveLoad, SavingALoadedSceneWritesTheSameBytes) {
  ScratchDir dir;
  const std::string scene =
      dir.Write("scene.json", SceneJson(RoundTripNodes(kRoundTrips[1])).dump());
  ASSERT_EQ(RunXfhost({"save", scene, dir / "first.xfs"}).status, 0);
  // The second save reads the scene file, not the JSON. Its bytes would differ if reading lost or
  // reordered anything, or if the output's name or the time of writing went into the file.
  const XfhostRun again = RunXfhost({"save", dir / "first.xfs", dir / "second.xfs"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(ReadBytes(dir / "first.xfs") == ReadBytes(dir / "second.xfs"));
}

TEST(XfhostSaveLoad, FilesAreToldApartByContentNotByName) {
  ScratchDir dir;
  const std::string text = SceneJson(RoundTripNodes(kRoundTrips[0])).dump();
  const std::string scene = dir.Write("scene.json", text);
  ASSERT_EQ(RunXfhost({"save", scene, dir / "saved.xfs"}).status, 0);
  // A scene file under a .json name, then JSON under an .xfs name and under a name with no
  // extension. Save would refuse the last as an output, but reading accepts it.
  const std::string fileNamedJson = dir.Write("file.json", ReadBytes(dir / "saved.xfs"));
  const std::string jsonNamedFile = dir.Write("json.xfs", text);
  const std::string unnamed = dir.Write("scene", text);
  const XfhostRun expected = RunXfhost(Eval(scene));
  ASSERT_EQ(expected.status, 0) << expected.err;
  for (const std::string& path : {fileNamedJson, jsonNamedFile, unnamed}) {
    const XfhostRun run = RunXfhost(Eval(path));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out == expected.out) << path << " evaluates differently";
  }
}

TEST(XfhostSaveLoad, SaveReplacesAnExistingFile) {
  ScratchDir dir;
  const std::string scene =
      dir.Write("scene.json", SceneJson(RoundTripNodes(kRoundTrips[2])).dump());
  const std::string out = dir.Write("out.xfs", "an older file\n");
  // No --force is needed here, as the file replaced is not the input.
  const XfhostRun save = RunXfhost({"save", scene, out});
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"out.xfs", "scene.json"}));
  const XfhostRun fromJson = RunXfhost(Eval(scene));
  const XfhostRun fromFile = RunXfhost(Eval(out));
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_TRUE(fromFile.out == fromJson.out);
}

TEST(XfhostSaveLoad, SaveIntoAMissingFolderFailsAndCreatesNothing) {
  ScratchDir dir;
  const std::string scene =
      dir.Write("scene.json", SceneJson(RoundTripNodes(kRoundTrips[0])).dump());
  const std::string out = dir / "no-such-folder/out.xfs";
  const XfhostRun save = RunXfhost({"save", scene, out});
  EXPECT_NE(save.status, 0);
  EXPECT_NE(save.err.find(out), std::string::npos) << save.err;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"scene.json"});
}

}  // namespace
