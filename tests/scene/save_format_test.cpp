// `xfhost save` writes the format its output's extension names, and never replaces its own
// input unless told to.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

// The types before and after the keys differ, so a save that swapped them would change what load
// prints.
std::string OneNodeScene() {
  return SceneJson({{"box",
                     "Smooth Transform",
                     "constant",
                     "cycle",
                     {{0, Identity()}, {4800, Translation(1, 2, 3)}}}})
      .dump(2);
}

TEST(XfhostSaveFormat, TheExtensionChoosesTheFormatInAnyCase) {
  ScratchDir dir;
  const std::string scene = dir.Write("in.json", OneNodeScene());
  // What load prints for the input is the reference twice: it is the exact text a .json save must
  // write, and what either saved form must print when loaded.
  const XfhostRun load = RunXfhost({"load", scene});
  ASSERT_EQ(load.status, 0) << load.err;
  const struct {
    const char* name;
    bool json;
  } cases[] = {{"out.json", true}, {"OUT.JSON", true}, {"out.xfs", false}, {"Out.XfS", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const XfhostRun save = RunXfhost({"save", scene, dir / c.name});
    ASSERT_EQ(save.status, 0) << save.err;
    const std::string written = ReadText(dir / c.name);
    if (c.json)
      EXPECT_EQ(written, load.out);
    else
      EXPECT_EQ(written.substr(0, 4), "XFSC");
    // Either form reads back to the same scene.
    EXPECT_EQ(RunXfhost({"load", dir / c.name}).out, load.out);
  }
}

TEST(XfhostSaveFormat, AnyOtherExtensionIsRefusedAndNothingWritten) {
  // Only the last extension counts: `out.json.bak` contains .json but is refused, just like a name
  // with no extension.
  for (const char* name : {"out.scene", "out", "out.json.bak", "out.png"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    const std::string scene = dir.Write("in.json", OneNodeScene());
    const XfhostRun save = RunXfhost({"save", scene, dir / name});
    EXPECT_EQ(save.status, 2);
    EXPECT_NE(save.err.find(dir / name), std::string::npos) << save.err;
    EXPECT_NE(save.err.find(".json"), std::string::npos) << save.err;
    EXPECT_NE(save.err.find(".xfs"), std::string::npos) << save.err;
    // The input is still alone in the folder, so no empty or partial output was left.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"in.json"});
  }
}

TEST(XfhostSaveFormat, TheInputItselfIsReplacedOnlyWithForce) {
  ScratchDir dir;
  const std::string original = OneNodeScene();
  const std::string scene = dir.Write("squash.json", original);
  // A relative target resolves from the link's own folder, so it reaches the scene whatever the
  // working directory is.
  ASSERT_EQ(::symlink("squash.json", (dir / "link.json").c_str()), 0);
  // A hard link has a path of its own that no path clean-up turns into squash.json; only the
  // identity of the file shows that they are one.
  ASSERT_EQ(::link(scene.c_str(), (dir / "hard.json").c_str()), 0);
  // The same file by its own name, another spelling, a symbolic and a hard link.
  for (const std::string& out :
       {scene, dir.Path().string() + "/./squash.json", dir / "link.json", dir / "hard.json"}) {
    SCOPED_TRACE(out);
    const XfhostRun save = RunXfhost({"save", scene, out});
    EXPECT_EQ(save.status, 2);
    EXPECT_NE(save.err.find("same file"), std::string::npos) << save.err;
    EXPECT_NE(save.err.find("--force"), std::string::npos) << save.err;
    EXPECT_EQ(ReadText(scene), original);
  }
  const XfhostRun forced = RunXfhost({"save", scene, scene, "--force"});
  ASSERT_EQ(forced.status, 0) << forced.err;
  // This holds whether the save writes in place or puts a new file under the name. In the second
  // case hard.json still has the original text, and load prints the same scene from it.
  EXPECT_EQ(ReadText(scene), RunXfhost({"load", dir / "hard.json"}).out);
}

}  // namespace
