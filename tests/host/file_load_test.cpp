// A scene file read as it is walked gives exactly what the same bytes give in memory.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/file_load.h"
#include "host/scene_file.h"

namespace {

// Two levels of containers around chunks of bytes, one longer than the smaller blocks.
std::vector<uint8_t> SceneBytes() {
  // The file header takes 8 bytes and so does the head of a chunk, so 0x10 starts at 8, 0x11 at
  // 16, its letters fill 24 to 49, 0x12 starts at 50, 0x13 at 58 and 0x20 at 71, 80 bytes in all.
  // The damaged offsets and the cut at 30 below rest on this layout.
  MemorySave save;
  uint32_t written = 0;
  save.BeginChunk(0x10);
  save.BeginChunk(0x11);
  save.Write("abcdefghijklmnopqrstuvwxyz", 26, &written);
  save.EndChunk();
  save.BeginChunk(0x12);
  save.BeginChunk(0x13);
  save.Write("12345", 5, &written);
  save.EndChunk();
  save.EndChunk();
  save.EndChunk();
  save.BeginChunk(0x20);
  save.Write("!", 1, &written);
  save.EndChunk();
  EXPECT_TRUE(save.Ok());
  return save.Bytes();
}

// Everything a reader sees that walks every chunk, reading each chunk's bytes 7 at a time
// and then what is left, and one read too many: each result, id, offset and byte.
std::string Walk(ChunkLoad& load, int depth = 0) {
  // The header's state is said once, for the top level; deeper calls drop it.
  std::string seen = load.HeaderOk() ? "header " : "no header ";
  if (depth > 0) seen.clear();
  IOResult opened;
  while ((opened = load.OpenChunk()) == IO_OK) {
    seen += "open " + std::to_string(load.CurChunkID()) + " at " + std::to_string(load.Offset());
    char bytes[64] = {};
    uint32_t read = 0;
    // Of the 26 letters the first three reads take 15, so asking for 40 fails with 11 left. Of the
    // 5 digits both reads of 7 fail and the read of 1 still gets '1', since a failed read consumes
    // nothing.
    for (uint32_t want : {7u, 7u, 1u, 0u, 40u}) {
      const IOResult result = load.Read(bytes, want, &read);
      seen += " read " + std::to_string(result) + ":" + std::string(bytes, read);
    }
    // The sound scene nests three deep. The bound keeps damaged bytes from driving the recursion
    // further; what lies deeper is skipped by closing.
    if (depth < 4) seen += " [" + Walk(load, depth + 1) + "]";
    seen += " close " + std::to_string(load.CloseChunk()) + "; ";
  }
  return seen + "end " + std::to_string(opened) + " at " + std::to_string(load.Offset());
}

class FileLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder =
        std::filesystem::temp_directory_path() / ("file_load_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string Write(const std::vector<uint8_t>& bytes) {
    const std::string path = (folder / "scene.xfs").string();
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a reader opens it. Opening also empties the file of the stream before.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  std::filesystem::path folder;
};

TEST_F(FileLoadTest, WalksAsTheSameBytesInMemoryForEveryCutAndDamage) {
  const std::vector<uint8_t> good = SceneBytes();
  std::vector<std::vector<uint8_t>> streams;
  // Sizes 0 to 80 give 81 streams, the last being the undamaged scene.
  for (size_t size = 0; size <= good.size(); ++size)
    streams.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(size));
  for (size_t at : {0, 4, 8 + 2, 8 + 4, 8 + 7, 8 + 8 + 4}) {  // magic, version, flags, lengths
    streams.push_back(good);
    streams.back()[at] ^= 0x41;
  }
  for (const std::vector<uint8_t>& bytes : streams) {
    MemoryLoad memory(bytes);
    const std::string expected = Walk(memory);
    const std::string path = Write(bytes);
    // Blocks of 1 and 3 make the 8-byte heads straddle blocks, and 16 is shorter than the letters.
    for (size_t block : {size_t(1), size_t(3), size_t(16), FileLoad::kBlockSize}) {
      std::string error;
      const auto file = FileLoad::Open(path, error, block);
      ASSERT_NE(file, nullptr) << error;
      EXPECT_EQ(Walk(*file), expected) << bytes.size() << " bytes, blocks of " << block;
      // Bad content shows in the walk's results; ReadFailure stays empty as long as the file
      // itself can be read.
      EXPECT_EQ(file->ReadFailure(), "");
    }
  }
}

TEST_F(FileLoadTest, AFileCutWhileItIsReadIsAReadFailure) {
  const std::string path = Write(SceneBytes());
  std::string error;
  const auto file = FileLoad::Open(path, error, 4);
  ASSERT_NE(file, nullptr) << error;
  std::filesystem::resize_file(path, 30);  // inside the first bytes chunk
  // Both heads lie in the first 24 bytes, so these still open. The letters need bytes 24 to 49, of
  // which 6 remain.
  ASSERT_EQ(file->OpenChunk(), IO_OK);
  ASSERT_EQ(file->OpenChunk(), IO_OK);
  char bytes[26];
  uint32_t read = 0;
  EXPECT_EQ(file->Read(bytes, 26, &read), IO_ERROR);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(file->ReadFailure(), "the file became shorter while it was read");
}

TEST_F(FileLoadTest, WhatIsNoRegularFileIsRefusedUnopened) {
  const std::string fifo = (folder / "fifo.xfs").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // opening it would wait for a writer
  const struct {
    std::string path;
    const char* error;
  } cases[] = {
      {(folder / "absent.xfs").string(), ": no such file"},
      {folder.string(), ": not a regular file"},
      {fifo, ": not a regular file"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(FileLoad::Open(c.path, error), nullptr) << c.path;
    EXPECT_EQ(error, c.path + c.error);
  }
}

}  // namespace
