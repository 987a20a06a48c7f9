// Output paths as people mean them, for every command that writes a file: a regular file is
// replaced and keeps its mode, a link's target is written and the link stays, a FIFO, socket
// or device takes the bytes where it is, a folder is refused.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "xfhost/receiver.h"
#include "xfhost/run_xfhost.h"
#include "xfhost/test_scene.h"
#include "xfhost/writing_commands.h"

namespace {

namespace fs = std::filesystem;

class XfhostOutputPaths : public ::testing::TestWithParam<WritingCommand> {
 protected:
  void SetUp() override {
    scene_ = dir_.Write(
        "scene.json", SceneJson({{"box",
                                  "Smooth Transform",
                                  "constant",
                                  "constant",
                                  {{0, Identity()}, {960, {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3}}}}})
                          .dump());
    // What the command writes to a new file, which every other kind of path must get. Each
    // kind has a folder of its own and the same file name, should the bytes name the file.
    const XfhostRun reference = Write(Place("reference"));
    ASSERT_EQ(reference.status, 0) << reference.err;
    expected_ = ReadText(Place("reference"));
  }
  // `OUT` in a new folder `kind`.
  std::string Place(const std::string& kind) {
    fs::create_directories(dir_.Path() / kind);
    return (dir_.Path() / kind / (std::string("out") + GetParam().extension)).string();
  }
  XfhostRun Write(const std::string& out) {
    return RunXfhost(WriteArguments(GetParam(), scene_, out));
  }
  // The names in `kind`'s folder, hidden ones (a temporary file) included.
  std::vector<std::string> NamesIn(const std::string& kind) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.Path() / kind))
      names.push_back(entry.path().filename().string());
    return names;
  }
  std::vector<std::string> JustOut() { return {std::string("out") + GetParam().extension}; }

  ScratchDir dir_;
  std::string scene_, expected_;
};

TEST_P(XfhostOutputPaths, ARegularFileIsReplacedAndKeepsItsMode) {
  const std::string out = Place("regular");
  dir_.Write("regular/" + JustOut()[0], "old");
  ASSERT_EQ(::chmod(out.c_str(), 0600), 0);
  const XfhostRun run = Write(out);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadText(out), expected_);
  EXPECT_EQ(fs::status(out).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(NamesIn("regular"), JustOut());
}

TEST_P(XfhostOutputPaths, ANewFileGetsTheModeOfAnyNewFile) {
  const mode_t previous = ::umask(027);
  const XfhostRun run = Write(Place("new"));
  ::umask(previous);
  ASSERT_EQ(run.status, 0) << run.err;
  struct stat status {};
  ASSERT_EQ(::stat(Place("new").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_P(XfhostOutputPaths, ALinksTargetIsWrittenAndTheLinkStays) {
  const std::string target = Place("targets");
  dir_.Write("targets/" + JustOut()[0], "old");
  const std::string link = Place("links");
  fs::create_symlink(fs::path("..") / "targets" / JustOut()[0], link);
  const XfhostRun run = Write(link);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadText(target), expected_);
  EXPECT_EQ(NamesIn("targets"), JustOut()) << "the temporary file is made beside the target";
  // A link to no file yet makes its target.
  fs::remove(target);
  ASSERT_EQ(Write(link).status, 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadText(target), expected_);
}

TEST_P(XfhostOutputPaths, AFifoOrASocketReceivesTheBytesWhereItIs) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "socket");
    const std::string out = Place(fifo ? "fifo" : "socket");
    std::string error;
    const auto receiver = fifo ? Receiver::Fifo(out, error) : Receiver::Socket(out, error);
    ASSERT_TRUE(receiver) << error;
    const XfhostRun run = Write(out);
    EXPECT_EQ(receiver->Finish(), expected_);
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat status {};
    ASSERT_EQ(::lstat(out.c_str(), &status), 0);
    EXPECT_TRUE(fifo ? S_ISFIFO(status.st_mode) : S_ISSOCK(status.st_mode));
  }
}

// Not waited on: no reader may ever come.
TEST_P(XfhostOutputPaths, AFifoWithoutAReaderIsRefused) {
  const std::string out = Place("fifo");
  ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
  const XfhostRun run = Write(out);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, std::string("xfhost ") + GetParam().name + ": " + out +
                         ": cannot write: the FIFO has no reader\n");
  struct stat status {};
  ASSERT_EQ(::lstat(out.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A private copy of /dev/null, never /dev itself.
TEST_P(XfhostOutputPaths, ACharacterDeviceIsWrittenAndStays) {
  const std::string out = Place("device");
  const dev_t null = makedev(1, 3);
  if (::mknod(out.c_str(), S_IFCHR | 0666, null) != 0)
    GTEST_SKIP() << "mknod is not permitted here: " << std::strerror(errno);
  const int probe = ::open(out.c_str(), O_WRONLY);
  if (probe < 0) GTEST_SKIP() << "devices cannot be opened here: " << std::strerror(errno);
  ::close(probe);
  const XfhostRun run = Write(out);
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat status {};
  ASSERT_EQ(::lstat(out.c_str(), &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_EQ(status.st_rdev, null);
  EXPECT_EQ(NamesIn("device"), JustOut());
}

TEST_P(XfhostOutputPaths, AFolderIsRefused) {
  const std::string out = Place("folder");
  fs::create_directory(out);
  const XfhostRun run = Write(out);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, std::string("xfhost ") + GetParam().name + ": " + out +
                         ": cannot write over a folder\n");
  EXPECT_TRUE(fs::is_directory(out));
  EXPECT_EQ(NamesIn("folder"), JustOut());
}

INSTANTIATE_TEST_SUITE_P(EveryWritingCommand, XfhostOutputPaths,
                         ::testing::ValuesIn(kWritingCommands),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
