// No command that writes a file writes over its own input unless told to with --force: not
// through the same path, another spelling of it, nor a hard link.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"
#include "xfhost/writing_commands.h"

namespace {

namespace fs = std::filesystem;

class XfhostOwnInput : public ::testing::TestWithParam<WritingCommand> {};

TEST_P(XfhostOwnInput, IsRefusedWithoutForceHoweverItIsNamed) {
  ScratchDir dir;
  // Named as the command's output is, which scene files need not be: the content tells.
  const std::string name = std::string("scene") + GetParam().extension;
  const std::string text =
      SceneJson({{"box", "Linear Transform", "constant", "constant", {{0, Identity()}}}}).dump();
  const std::string scene = dir.Write(name, text);
  fs::create_directory_symlink(dir.Path(), dir.Path() / "alias");
  fs::create_hard_link(scene, dir / (std::string("hard") + GetParam().extension));
  for (const std::string& out : {scene, dir / ("./" + name), dir / ("alias/" + name),
                                 dir / (std::string("hard") + GetParam().extension)}) {
    SCOPED_TRACE(out);
    const XfhostRun run = RunXfhost(WriteArguments(GetParam(), scene, out));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("xfhost ") + GetParam().name + ": " + out +
                           " is the same file as " + scene + "; give --force to replace it\n");
    EXPECT_EQ(ReadText(scene), text);
  }
  const XfhostRun forced = RunXfhost(WriteArguments(GetParam(), scene, scene, {"--force"}));
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(ReadText(scene), text);
}

INSTANTIATE_TEST_SUITE_P(EveryWritingCommand, XfhostOwnInput, ::testing::ValuesIn(kWritingCommands),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
