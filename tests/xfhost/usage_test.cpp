// The command line as a whole: help, and mistakes in choosing or calling a command.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xfhost/run_xfhost.h"

namespace {

TEST(XfhostUsage, HelpListsTheCommandsAndSucceeds) {
  const XfhostRun run = RunXfhost({"--help"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The two spaces before the name and the one after it match an entry in the list of commands.
  // Without them, a word such as "save" inside another command's description would be enough to
  // pass.
  for (const char* command : {"info", "pow", "eval", "save", "load", "demo"})
    EXPECT_NE(run.out.find("  " + std::string(command) + " "), std::string::npos)
        << command << " is not listed:\n"
        << run.out;
  for (const char* command : {"info", "eval", "save", "load", "demo"}) {
    const XfhostRun help = RunXfhost({command, "--help"});
    EXPECT_EQ(help.status, 0) << command << ": " << help.err;
    EXPECT_NE(help.out.find("--module"), std::string::npos) << command << ":\n" << help.out;
  }
}

TEST(XfhostUsage, MistakesFailWithStatus2AndSaySo) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;  // part of the message
  };
  // One mistake each: no command, an argument too many, a missing second argument, a missing only
  // argument, a value outside the allowed set, and an option without its value.
  const Case cases[] = {
      {{}, "subcommand"},
      {{"info", "extra"}, "extra"},
      {{"save", "only-one.json"}, "OUT"},
      {{"load"}, "IN"},
      {{"load", "scene.xfs", "--format", "csv"}, "csv"},
      {{"demo", "--frames"}, "--frames"},
  };
  for (const Case& c : cases) {
    const XfhostRun run = RunXfhost(c.arguments);
    std::string command = "xfhost";
    for (const std::string& a : c.arguments) command += " " + a;
    EXPECT_EQ(run.status, 2) << command;
    // Usage messages belong on standard error, so that a script reading standard output gets
    // nothing from a failed call.
    EXPECT_EQ(run.out, "") << command;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << command << ": " << run.err;
  }
}

TEST(XfhostUsage, UnknownCommandIsNamedInTheMessage) {
  const XfhostRun run = RunXfhost({"frobnicate"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("frobnicate"), std::string::npos) << run.err;
}

TEST(XfhostUsage, VersionIsTheProjects) {
  const XfhostRun run = RunXfhost({"--version"});
  EXPECT_EQ(run.status, 0) << run.err;
  // XF_VERSION is a string literal that joins its neighbours, so this compares the whole output,
  // line end included.
  EXPECT_EQ(run.out, "xfhost " XF_VERSION "\n");
}

TEST(XfhostUsage, PowHelpSaysWhatLinesItReads) {
  const XfhostRun run = RunXfhost({"pow", "--help"});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* words : {"#", "commas", "blank lines", "FILE", "0: one per core"})
    EXPECT_NE(run.out.find(words), std::string::npos) << words << ":\n" << run.out;
}

TEST(XfhostUsage, PowJobsZeroIsOneThreadPerCore) {
  XfhostIo io;
  // Each line is the same quarter turn with its own x translation, i. The lines therefore have
  // different results, and results joined in the wrong order by several threads would show in the
  // comparison.
  for (int i = 0; i < 3000; ++i) io.input += "0 1 0 -1 0 0 0 0 1 " + std::to_string(i) + " 0 0\n";
  const XfhostRun one = RunXfhostWith({"pow", "--exponent", "0.5", "--jobs", "1"}, io);
  const XfhostRun all = RunXfhostWith({"pow", "--exponent", "0.5", "--jobs", "0"}, io);
  ASSERT_EQ(all.status, 0) << all.err;
  // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both outputs of
  // thousands of lines.
  EXPECT_TRUE(all.out == one.out);
}

}  // namespace
