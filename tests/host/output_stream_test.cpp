// An output path written piece by piece: the old file stays until the new one is whole, and a
// stream given up, stopped or cut short by the program's end leaves nothing behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/output_stream.h"

namespace {

namespace fs = std::filesystem;

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class OutputStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("output_stream_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    path_ = (dir_ / "out.bin").string();
    std::ofstream(path_) << "old";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(OutputStreamTest, PiecesInOrderAndAtOffsetsReplaceTheFileOnceFinished) {
  OutputStream out;
  std::string error;
  ASSERT_TRUE(out.Open(path_, error)) << error;
  EXPECT_TRUE(out.Seekable());
  EXPECT_TRUE(out.Write(Bytes("head")));
  EXPECT_TRUE(out.WriteAt(8, Bytes("tail")));  // bytes 4 to 7 are never written
  EXPECT_TRUE(out.WriteAt(2, Bytes("AD")));
  EXPECT_EQ(Read(path_), "old") << "the old file stays while the new one is made";
  ASSERT_TRUE(out.Finish(error)) << error;
  EXPECT_EQ(Read(path_), std::string("heAD\0\0\0\0tail", 12));
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
}

TEST_F(OutputStreamTest, AStreamGivenUpOrCutShortLeavesTheOldFileAlone) {
  const std::vector<void (*)(OutputStream&)> endings = {
      [](OutputStream& out) { out.Discard(); }, [](OutputStream&) {},  // destroyed unfinished
      [](OutputStream&) { RemoveUnfinishedOutputs(); },  // as a program ending at once does
  };
  for (size_t e = 0; e < endings.size(); ++e) {
    SCOPED_TRACE(e);
    {
      OutputStream out;
      std::string error;
      ASSERT_TRUE(out.Open(path_, error)) << error;
      EXPECT_TRUE(out.Write(Bytes("new")));
      EXPECT_EQ(Names().size(), 2u) << "a temporary file beside the old one";
      endings[e](out);
      if (e == 2) {
        EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
      }
    }
    EXPECT_EQ(Read(path_), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
  }
}

// Held back while the temporary file exists; the writer hears of it through Stopped().
TEST_F(OutputStreamTest, AStopWhileWritingIsHeldAndSaid) {
  OutputStream out;
  std::string error;
  ASSERT_TRUE(out.Open(path_, error)) << error;
  EXPECT_FALSE(out.Stopped());
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  EXPECT_TRUE(out.Stopped());
  // Taken here, so that giving up the stream does not end the test.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  const timespec none{0, 0};
  EXPECT_EQ(::sigtimedwait(&term, nullptr, &none), SIGTERM);
  out.Discard();
  EXPECT_EQ(Read(path_), "old");
}

TEST_F(OutputStreamTest, AFailedWriteIsSaidByFinishAndKeepsNothing) {
  OutputStream out;
  std::string error;
  ASSERT_TRUE(out.Open("/dev/full", error)) << error;
  EXPECT_FALSE(out.Seekable());
  EXPECT_FALSE(out.Write(Bytes("more than the device takes")));
  EXPECT_FALSE(out.Finish(error));
  EXPECT_EQ(error, "/dev/full: cannot write: No space left on device");
}

}  // namespace
