// The files commands write: atomically, without a temporary file left behind when the program
// is stopped, "-" for standard input, and one answer for a write that fails.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"

namespace {

// Both nodes have keys from 0 to 4800 but differ in controller and in the two settings after it,
// so the tests that share this scene do not rest on one kind of node. The middle key of "b" is a
// quarter turn about z: its first rows are 0 1 0 and -1 0 0.
std::string TwoNodeScene() {
  return SceneJson({{"a",
                     "Linear Transform",
                     "constant",
                     "cycle",
                     {{0, Identity()}, {4800, Translation(1, 2, 3)}}},
                    {"b",
                     "Smooth Transform",
                     "loop",
                     "constant",
                     {{0, Translation(0, 1, 0)},
                      {2400, {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0}},
                      {4800, Identity()}}}})
      .dump();
}

// Any name that starts with a dot counts as a temporary file, so a test that calls this must not
// write dot names of its own.
bool HasHiddenName(const ScratchDir& dir) {
  for (const std::string& name : dir.Names())
    if (name[0] == '.') return true;
  return false;
}

// A signal that arrives while the temporary file exists must not leave it behind, nor touch
// the old file: the signal is sent the moment the temporary file shows, so the test does not
// depend on timing. The commands that write as they go stop at once and end by the signal.
TEST(XfhostOutputFiles, AStopDuringTheWriteLeavesNoTemporaryFile) {
  // Position 1 holds the scene and position 3 the output name in every row; the loop below
  // overwrites both with real paths, so a new row must keep that order. The small step and the
  // long range make the work large enough for the temporary file to be seen while the command
  // runs.
  const std::vector<std::vector<std::string>> commands = {
      {"export", "SCENE", "-o", "big.glb", "--step", "1", "--jobs", "0"},
      {"export", "SCENE", "-o", "big.gltf", "--step", "1"},
      {"eval", "SCENE", "-o", "big.txt", "--range", "0:480000", "--jobs", "2"}};
  for (const std::vector<std::string>& command : commands) {
    for (const int signal : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(command[0] + " " + command[3] + ", " + strsignal(signal));
      std::vector<std::string> arguments = command;
      // A new folder for each run: a temporary file left by one run would otherwise count as seen
      // in the next, and the signal would go out too early.
      ScratchDir dir;
      std::vector<TestNode> nodes;
      for (int n = 0; n < 4; ++n)
        nodes.push_back({"n" + std::to_string(n),
                         "Linear Transform",
                         "constant",
                         "constant",
                         {{0, Identity()}, {48000, Translation(float(n), 1, 2)}}});
      arguments[1] = dir.Write("scene.json", SceneJson(nodes).dump());
      // The output exists beforehand with known text, so the last check can tell an untouched file
      // from one replaced or cut short.
      arguments[3] = dir.Write(arguments[3], "the old output");
      bool seen = false;
      XfhostIo io;
      // `seen` limits this to one signal per run, however often the callback is called, and
      // records that the signal was sent while the temporary file existed.
      io.whileRunning = [&](int pid) {
        if (!seen && HasHiddenName(dir)) {
          seen = true;
          ::kill(pid, signal);
        }
      };
      const XfhostRun run = RunXfhostWith(arguments, io);
      // A command that ended before its temporary file was noticed got no signal, and the checks
      // below would then prove nothing about being stopped.
      ASSERT_TRUE(seen) << "the temporary file never showed; status " << run.status << run.err;
      // The status follows the shell's convention for a process ended by a signal: 130 for SIGINT
      // (2), 143 for SIGTERM (15).
      EXPECT_EQ(run.status, 128 + signal) << run.err;
      EXPECT_FALSE(HasHiddenName(dir));
      EXPECT_EQ(ReadText(arguments[3]), "the old output");
    }
  }
}

// What the command prints is the reference, so no expected text is kept here. The three formats
// share one output file, so the second and third rounds also have to replace what the round before
// wrote.
TEST(XfhostOutputFiles, EvalWritesItsOutputToAFileAsToStandardOutput) {
  ScratchDir dir;
  const std::string scene = dir.Write("scene.json", TwoNodeScene());
  for (const char* format : {"text", "csv", "json"}) {
    SCOPED_TRACE(format);
    const XfhostRun printed = RunXfhost({"eval", scene, "--format", format});
    ASSERT_EQ(printed.status, 0) << printed.err;
    const XfhostRun written =
        RunXfhost({"eval", scene, "--format", format, "-o", dir / "values.txt"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(ReadText(dir / "values.txt"), printed.out);
  }
}

TEST(XfhostOutputFiles, ADashReadsTheSceneFromStandardInput) {
  ScratchDir dir;
  const std::string text = TwoNodeScene();
  const std::string scene = dir.Write("scene.json", text);
  XfhostIo io;
  io.input = text;
  const std::vector<std::vector<std::string>> commands = {
      {"eval", "SCENE", "--range", "0:4800:160"}, {"load", "SCENE"}};
  // Taken by value because position 1 is rewritten twice, first with the path and then with the
  // dash.
  for (std::vector<std::string> arguments : commands) {
    SCOPED_TRACE(arguments[0]);
    arguments[1] = scene;
    const XfhostRun fromFile = RunXfhost(arguments);
    arguments[1] = "-";
    const XfhostRun fromInput = RunXfhostWith(arguments, io);
    ASSERT_EQ(fromInput.status, 0) << fromInput.err;
    EXPECT_EQ(fromInput.out, fromFile.out);
  }
  // Files written from a scene read on standard input are those written from the file.
  for (const char* out : {"s.xfs", "s.glb", "s.svg"}) {
    SCOPED_TRACE(out);
    // The extension picks the command: s.xfs is saved, s.glb exported and s.svg rendered.
    const std::string command = std::string(out).ends_with(".xfs")   ? "save"
                                : std::string(out).ends_with(".glb") ? "export"
                                                                     : "render";
    std::vector<std::string> fromFile = {command, scene}, fromInput = {command, "-"};
    for (auto* arguments : {&fromFile, &fromInput}) {
      // `save` takes its output as a plain second argument, the others after -o: "save -
      // input-s.xfs" against "export - -o input-s.glb".
      if (command != "save") arguments->push_back("-o");
      arguments->push_back(dir / (arguments == &fromFile ? "file-" : "input-") + out);
    }
    ASSERT_EQ(RunXfhost(fromFile).status, 0);
    const XfhostRun run = RunXfhostWith(fromInput, io);
    ASSERT_EQ(run.status, 0) << run.err;
    if (command != "export") {  // the animation is named after the file
      EXPECT_TRUE(ReadBytes(dir / (std::string("file-") + out)) ==
                  ReadBytes(dir / (std::string("input-") + out)));
    }
  }
  // A bad scene on standard input is named so.
  io.input = "{\"nodes\": 3}";
  // The input parses as JSON, but "nodes" is a number instead of a list. With no path to quote,
  // the message has to say where the scene came from.
  const XfhostRun bad = RunXfhostWith({"eval", "-"}, io);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("standard input"), std::string::npos) << bad.err;
}

TEST(XfhostOutputFiles, PowReadsAFileOrStandardInput) {
  ScratchDir dir;
  // One comment line, then two matrices of twelve numbers: a move by 2 along x, and a half turn
  // about z with a move by 4 along y.
  const std::string lines = "# two matrices\n1 0 0 0 1 0 0 0 1 2 0 0\n-1 0 0 0 -1 0 0 0 1 0 4 0\n";
  const std::string file = dir.Write("m.txt", lines);
  XfhostIo io;
  io.input = lines;
  const XfhostRun fromInput = RunXfhostWith({"pow", "--exponent", "0.5,2"}, io);
  ASSERT_EQ(fromInput.status, 0) << fromInput.err;
  // Without this, the comparisons below would also pass if every run printed nothing.
  EXPECT_EQ(fromInput.out.size() > 0, true);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"pow", file, "--exponent", "0.5,2"},
        {"pow", "-", "--exponent", "0.5,2"},
        {"pow", file, "--exponent", "0.5,2", "--jobs", "3"}}) {
    const XfhostRun run = RunXfhostWith(arguments, io);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, fromInput.out);
  }
  // A bad line is named by its source, as the other commands name theirs.
  const std::string bad = dir.Write("bad.txt", lines + "1 2 3\n");
  for (const char* jobs : {"1", "2"}) {
    const XfhostRun run = RunXfhost({"pow", bad, "--exponent", "1", "--jobs", jobs});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "xfhost pow: " + bad + ": line 4: expected 12 numbers, found 3\n");
  }
  const XfhostRun missing = RunXfhost({"pow", dir / "none.txt", "--exponent", "1"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find(dir / "none.txt"), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}

// The same failure, whatever the command: status 2, the path and the system's reason.
TEST(XfhostOutputFiles, AWriteThatFailsGivesOneAnswerEverywhere) {
  // The folder "no folder" is never created, so each output path below fails for the same reason,
  // whatever its extension.
  ScratchDir dir;
  const std::string scene = dir.Write("scene.json", TwoNodeScene());
  const std::string missing = dir / "no folder";
  const std::vector<std::vector<std::string>> toFiles = {
      {"save", scene, missing + "/s.xfs"},         {"save", scene, missing + "/s.json"},
      {"export", scene, "-o", missing + "/s.glb"}, {"render", scene, "-o", missing + "/s.png"},
      {"render", scene, "-o", missing + "/s.svg"}, {"eval", scene, "-o", missing + "/s.txt"},
  };
  for (const auto& arguments : toFiles) {
    SCOPED_TRACE(arguments[0] + " " + arguments.back());
    const XfhostRun run = RunXfhost(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
  }
  // The failed commands made neither the absent folder nor a temporary file beside the scene.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"scene.json"});

  // On Linux every write to /dev/full fails with "No space left on device", which gives a full
  // disk without filling one. The input is a single identity matrix for the `pow` rows, which name
  // no file.
  XfhostIo full;
  full.output = "/dev/full";
  full.input = "1 0 0 0 1 0 0 0 1 0 0 0\n";
  const std::vector<std::vector<std::string>> toOutput = {{"eval", scene},
                                                          {"load", scene},
                                                          {"pow", "--exponent", "2"},
                                                          {"pow", "--exponent", "2", "--jobs", "2"},
                                                          {"info"},
                                                          {"--help"},
                                                          {"eval", "--help"},
                                                          {"--version"}};
  // Help and version text are held to the same rule as computed values: output that could not be
  // written must not end in status 0.
  for (const auto& arguments : toOutput) {
    SCOPED_TRACE(arguments[0]);
    const XfhostRun run = RunXfhostWith(arguments, full);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("standard output: cannot write: No space left on device"),
              std::string::npos)
        << run.err;
  }
}

}  // namespace
