/*
 * Checks the chunk format in memory, then the functions that write and read whole files. A saver
 * turns nested begin, write and end calls into bytes, which a loader opens level by level:
 * OpenChunk enters the next chunk of the current level, Read takes bytes from it, and CloseChunk
 * goes back up, so opening and closing must pair. Cut or altered bytes have to end in an error
 * unless what is left is a shorter scene. A write to a path either replaces the file whole or
 * leaves the folder as it was.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/output_path.h"
#include "host/scene_file.h"

namespace {

// With 8 bytes for the header and for the head of a chunk, 0x10 starts at 8, 0x11 at 16, 0x12 at
// 27 and 0x20 at 37, 46 bytes in all.
std::vector<uint8_t> NestedScene() {
  MemorySave save;
  uint32_t written = 0;
  save.BeginChunk(0x10);
  save.BeginChunk(0x11);
  save.Write("abc", 3, &written);
  save.EndChunk();
  save.BeginChunk(0x12);
  save.Write("de", 2, &written);
  save.EndChunk();
  save.EndChunk();
  save.BeginChunk(0x20);
  save.Write("f", 1, &written);
  save.EndChunk();
  EXPECT_TRUE(save.Ok());
  return save.Bytes();
}

TEST(SceneStream, NestedChunksReadBackLevelByLevel) {
  MemoryLoad load(NestedScene());
  ASSERT_TRUE(load.HeaderOk());
  ASSERT_EQ(load.OpenChunk(), IO_OK);
  EXPECT_EQ(load.CurChunkID(), 0x10);
  char buffer[4] = {};
  // No read here returns 99, so the 0 after the failure must have been written by Read.
  uint32_t read = 99;
  EXPECT_EQ(load.Read(buffer, 1, &read), IO_ERROR) << "a container holds no bytes";
  EXPECT_EQ(read, 0u);
  ASSERT_EQ(load.OpenChunk(), IO_OK);
  EXPECT_EQ(load.CurChunkID(), 0x11);
  EXPECT_EQ(load.OpenChunk(), IO_END) << "bytes have no children";
  EXPECT_EQ(load.Read(buffer, 2, &read), IO_OK);
  EXPECT_EQ(std::string(buffer, 2), "ab");
  EXPECT_EQ(load.Read(buffer, 2, &read), IO_ERROR) << "only one byte is left";
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(load.Read(buffer, 1, &read), IO_OK) << "a failed read consumes nothing";
  EXPECT_EQ(buffer[0], 'c');
  EXPECT_EQ(load.CloseChunk(), IO_OK);
  ASSERT_EQ(load.OpenChunk(), IO_OK);
  EXPECT_EQ(load.CurChunkID(), 0x12);  // left unread: closing skips it
  EXPECT_EQ(load.CloseChunk(), IO_OK);
  EXPECT_EQ(load.OpenChunk(), IO_END);
  EXPECT_EQ(load.CloseChunk(), IO_OK);
  ASSERT_EQ(load.OpenChunk(), IO_OK);
  EXPECT_EQ(load.CurChunkID(), 0x20);
  EXPECT_EQ(load.CloseChunk(), IO_OK);
  EXPECT_EQ(load.OpenChunk(), IO_END);
}

TEST(SceneStream, UnbalancedOrMixedChunksAreNotOk) {
  uint32_t written = 0;
  MemorySave open;
  open.BeginChunk(1);
  EXPECT_FALSE(open.Ok());
  MemorySave mixed;
  // The calls balance, so it is the bytes beside a child chunk that make this fail.
  mixed.BeginChunk(1);
  mixed.Write("x", 1, &written);
  mixed.BeginChunk(2);
  mixed.EndChunk();
  mixed.EndChunk();
  EXPECT_FALSE(mixed.Ok());
  MemorySave outside;
  EXPECT_EQ(outside.Write("x", 1, &written), IO_ERROR);
  EXPECT_FALSE(outside.Ok());
}

// Walks every chunk of a stream as a reader that skips what it does not know would.
IOResult WalkAll(ILoad& load, int depth = 0) {
  IOResult opened;
  while ((opened = load.OpenChunk()) == IO_OK) {
    // Bounds the recursion on damaged bytes; deeper chunks are closed unread.
    if (depth < 8) {
      const IOResult inner = WalkAll(load, depth + 1);
      // An error below is passed up at once, while IO_END just means that level is done.
      if (inner == IO_ERROR) return inner;
    }
    load.CloseChunk();
  }
  return opened;
}

TEST(SceneStream, BrokenBytesGiveErrorsNotCrashes) {
  const std::vector<uint8_t> good = NestedScene();
  MemoryLoad whole(good);
  EXPECT_EQ(WalkAll(whole), IO_END);
  // Cut after the header or after the first top-level chunk, the bytes are a shorter scene.
  const size_t wholeStreams[] = {8, 8 + 8 + 11 + 10};
  for (size_t size = 0; size < good.size(); ++size) {
    MemoryLoad load(std::vector<uint8_t>(good.begin(), good.begin() + size));
    // The second size, 37, is the header, the head of 0x10 and its children of 8 + 3 and 8 + 2
    // bytes. Other cuts fall inside the header, a head or a chunk's content.
    const bool whole = size == wholeStreams[0] || size == wholeStreams[1];
    EXPECT_EQ(WalkAll(load), whole ? IO_END : IO_ERROR) << "truncated to " << size;
  }
  std::vector<uint8_t> huge = good;
  huge[8 + 4] = 0xff;  // the first chunk claims far more bytes than there are
  huge[8 + 7] = 0x7f;
  MemoryLoad load(huge);
  EXPECT_EQ(load.OpenChunk(), IO_ERROR);
  std::vector<uint8_t> garbled = good;
  garbled[0] = 'Y';
  MemoryLoad notScene(garbled);
  EXPECT_FALSE(notScene.HeaderOk());
  // An error and not IO_END, so that foreign bytes are not taken for an empty scene.
  EXPECT_EQ(notScene.OpenChunk(), IO_ERROR);
}

class SceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder =
        std::filesystem::temp_directory_path() / ("scene_file_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  long Entries() {
    // Counts the folder's own entries without going into subfolders, so a directory counts as one.
    return std::distance(std::filesystem::directory_iterator(folder),
                         std::filesystem::directory_iterator());
  }
  std::filesystem::path folder;
};

TEST_F(SceneFileTest, AtomicWriteReplacesTheFileWhole) {
  const std::string path = (folder / "scene.xfs").string();
  std::string error;
  ASSERT_TRUE(WriteOutputPath(path, std::vector<uint8_t>{1, 2, 3}, error)) << error;
  // Shorter than the first content, so a byte left over from it would show.
  ASSERT_TRUE(WriteOutputPath(path, std::vector<uint8_t>{4, 5}, error)) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes, error)) << error;
  EXPECT_EQ(bytes, (std::vector<uint8_t>{4, 5}));
  EXPECT_EQ(Entries(), 1) << "no temporary file is left behind";
}

TEST_F(SceneFileTest, FailedWriteLeavesNothingAndSaysWhere) {
  const std::filesystem::path occupied = folder / "occupied";
  // A directory that is not empty cannot be replaced by a file, so this write fails at its target
  // although the folder around it exists.
  std::filesystem::create_directories(occupied / "inner");
  std::string error;
  EXPECT_FALSE(WriteOutputPath(occupied.string(), std::vector<uint8_t>{1}, error));
  EXPECT_NE(error.find(occupied.string()), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(occupied / "inner"));
  // The occupied directory itself; a temporary file left by the failed write would make it 2.
  EXPECT_EQ(Entries(), 1);
  EXPECT_FALSE(
      WriteOutputPath((folder / "missing" / "x.xfs").string(), std::vector<uint8_t>{1}, error));
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(ReadWholeFile((folder / "absent.xfs").string(), bytes, error));
  EXPECT_FALSE(ReadWholeFile(folder.string(), bytes, error));
}

}  // namespace
