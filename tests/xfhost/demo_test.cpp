// `xfhost demo`: the main job on the built-in scene, with no arguments.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "xfhost/eval_rows.h"
#include "xfhost/run_xfhost.h"

namespace {

using nlohmann::json;

// Files the demo must leave in its folder.
const std::vector<std::string> kDemoFiles = {
    "demo.json",
    "demo.xfs",
};

// Every demo file is there, and no temporary file is left beside them.
void ExpectDemoFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // Opening the folder with an error code makes a missing folder an empty range instead of an
  // exception, so the loop is skipped and the check below reports the cause.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  EXPECT_FALSE(error) << folder << ": " << error.message();
  for (const std::string& name : kDemoFiles)
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " is missing";
  // A leading dot is the only mark of a leftover, so an extra file with an ordinary name passes.
  for (const std::string& name : names) EXPECT_NE(name[0], '.') << "left behind: " << name;
}

TEST(XfhostDemo, WithNoArgumentsWritesItsFilesAndTheyAgree) {
  ScratchDir dir;
  const XfhostRun run = RunXfhost({"demo"}, dir.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("bit-identical"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("demo-out"), std::string::npos) << "says where the files are:\n"
                                                         << run.out;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"demo-out"});
  const std::filesystem::path out = dir.Path() / "demo-out";
  ExpectDemoFiles(out);

  // The scene as JSON holds one node of each class.
  json scene;
  // FAIL returns from the test, so the code below only runs with a parsed scene.
  try {
    scene = json::parse(ReadText(out / "demo.json"));
  } catch (const json::exception& e) {
    FAIL() << "demo.json is not json: " << e.what();
  }
  std::set<std::string> classes;
  // The defaults turn a missing field into a failed comparison instead of an exception: without
  // "nodes" the set stays empty, and a node without "controller" adds "". A set drops repeats, so
  // a second node of either class would go unnoticed.
  for (const json& node : scene.value("nodes", json::array()))
    classes.insert(node.value("controller", ""));
  EXPECT_EQ(classes, (std::set<std::string>{"Linear Transform", "Smooth Transform"}));

  // The scene file holds the same scene.
  const XfhostRun load = RunXfhost({"load", (out / "demo.xfs").string()});
  ASSERT_EQ(load.status, 0) << load.err;
  // With exceptions off, bad output parses to a discarded value, which equals nothing, so it fails
  // here.
  EXPECT_EQ(json::parse(load.out, nullptr, false), scene);
  const XfhostRun fromJson = RunXfhost({"eval", (out / "demo.json").string()});
  const XfhostRun fromFile = RunXfhost({"eval", (out / "demo.xfs").string()});
  ASSERT_EQ(fromJson.status, 0) << fromJson.err;
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  // Two empty outputs would also match, so the comparison below needs at least one parsed row to
  // mean anything.
  EXPECT_FALSE(ParseEvalText(fromJson.out).empty());
  EXPECT_TRUE(fromFile.out == fromJson.out) << "demo.json and demo.xfs evaluate differently";
}

TEST(XfhostDemo, WritesIntoTheFolderItIsGivenAndRunsAgainOverItsFiles) {
  ScratchDir dir;
  // The folder is not cleared between passes: the first must create both levels of the path, the
  // second meets the files already there.
  for (int pass = 0; pass < 2; ++pass) {
    const XfhostRun run = RunXfhost({"demo", "--out", "nested/folder"}, dir.Path());
    ASSERT_EQ(run.status, 0) << "pass " << pass << ": " << run.err;
    SCOPED_TRACE("pass " + std::to_string(pass));
    ExpectDemoFiles(dir.Path() / "nested/folder");
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"nested"});
}

TEST(XfhostDemo, FolderThatCannotBeMadeFailsWithStatus2) {
  ScratchDir dir;
  // A regular file holds the requested path, so no folder can be created there.
  const std::string file = dir.Write("taken", "a file, not a folder\n");
  const XfhostRun run = RunXfhost({"demo", "--out", file}, dir.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"taken"});
}

TEST(XfhostDemo, ModuleThatCannotBeLoadedFailsWithStatus2) {
  ScratchDir dir;
  const XfhostRun run = RunXfhost({"demo", "--module", "/nonexistent"}, dir.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("/nonexistent"), std::string::npos) << run.err;
  // A failed module load must leave nothing behind, not even an empty output folder.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

}  // namespace
