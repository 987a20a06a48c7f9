// --node means the same in every command that takes it: the named nodes, in the scene's order,
// each once; a name that names no node is refused, the first such name in the message.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

// How a command's result is read back: its standard output, or the file it wrote.
struct NodeCommand {
  const char* name;
  std::vector<std::string> arguments;  // after the scene
  const char* file;                    // written by the command, or null for standard output
};

const NodeCommand kCommands[] = {
    {"eval", {"--at", "0", "--at", "2400"}, nullptr},
    {"render", {"-o", "picture.svg"}, "picture.svg"},
    {"export", {"-o", "motion.gltf"}, "motion.gltf"},
};

std::string TwoNodes(const ScratchDir& dir) {
  const TestKey start{0, Identity()}, end{4800, Translation(1, 2, 3)};
  return dir.Write("scene.json",
                   SceneJson({{"a", "Linear Transform", "constant", "constant", {start, end}},
                              {"b",
                               "Smooth Transform",
                               "constant",
                               "constant",
                               {start, {4800, Translation(-1, 0, 0)}}}})
                       .dump());
}

XfhostRun RunWithNodes(const NodeCommand& command, const ScratchDir& dir,
                       const std::vector<std::string>& nodes, std::string& result) {
  std::vector<std::string> arguments = {command.name, TwoNodes(dir)};
  for (const std::string& node : nodes) arguments.insert(arguments.end(), {"--node", node});
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  const XfhostRun run = RunXfhost(arguments, dir.Path());
  result = command.file
               ? (std::filesystem::exists(dir / command.file) ? ReadText(dir / command.file) : "")
               : run.out;
  return run;
}

TEST(XfhostNodeOption, ANodeNamedTwiceIsTakenOnce) {
  for (const NodeCommand& command : kCommands) {
    SCOPED_TRACE(command.name);
    ScratchDir once, twice, reordered, all;
    std::string onceResult, twiceResult, reorderedResult, allResult;
    ASSERT_EQ(RunWithNodes(command, once, {"b"}, onceResult).status, 0);
    ASSERT_EQ(RunWithNodes(command, twice, {"b", "b"}, twiceResult).status, 0);
    EXPECT_EQ(twiceResult, onceResult);
    // Named in any order, the nodes come in the scene's order, as without --node.
    ASSERT_EQ(RunWithNodes(command, reordered, {"b", "a", "b"}, reorderedResult).status, 0);
    ASSERT_EQ(RunWithNodes(command, all, {}, allResult).status, 0);
    EXPECT_EQ(reorderedResult, allResult);
    EXPECT_NE(onceResult, allResult);
  }
}

TEST(XfhostNodeOption, TheFirstUnknownNameIsRefusedAndNothingWritten) {
  for (const NodeCommand& command : kCommands) {
    SCOPED_TRACE(command.name);
    ScratchDir dir;
    std::string result;
    const XfhostRun run = RunWithNodes(command, dir, {"a", "nobody", "b", "other"}, result);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no node named \"nobody\""), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("other"), std::string::npos) << run.err;
    EXPECT_EQ(result, "");
  }
}

}  // namespace
