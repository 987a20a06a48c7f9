/*
 * Saves controllers to memory, loads them back and compares the result, and also loads streams
 * that were put together by hand. Saved() and Loaded() are the two halves of a round trip, while
 * ChunksOf() and StreamOf() take a stream apart and build one, so a test can reorder, shorten or
 * add chunks. A stream holds three leading chunks and then one chunk for each key. Segments are
 * not stored: loading rebuilds them from the keys, and their count must match the key count even
 * after a failed load.
 */
#include <cstring>

#include "controller/controller_fixture.h"
#include "controller/key_image.h"
#include "host/scene_file.h"

namespace {

using namespace fixture;

std::vector<uint8_t> Saved(MatrixKeyControl& c) {
  MemorySave save;
  EXPECT_EQ(c.Save(&save), IO_OK);
  EXPECT_TRUE(save.Ok());
  return save.Bytes();
}

template <class T>
std::unique_ptr<T> Loaded(const std::vector<uint8_t>& bytes, IOResult expected = IO_OK) {
  auto c = std::make_unique<T>(1);
  MemoryLoad load(bytes);
  EXPECT_EQ(c->Load(&load), expected);
  // The controller is handed back after a failed load too, so that a test can look at what was
  // read before the error.
  return c;
}

struct Chunk {
  uint16_t id;
  std::vector<uint8_t> bytes;
};

std::vector<Chunk> ChunksOf(const std::vector<uint8_t>& stream) {
  MemoryLoad load(stream);
  std::vector<Chunk> chunks;
  while (load.OpenChunk() == IO_OK) {
    Chunk chunk{load.CurChunkID(), {}};
    // Reads byte by byte until Read fails at the end of the chunk, so no chunk size has to be
    // known here.
    uint8_t byte;
    uint32_t read;
    while (load.Read(&byte, 1, &read) == IO_OK) chunk.bytes.push_back(byte);
    chunks.push_back(chunk);
    load.CloseChunk();
  }
  return chunks;
}

std::vector<uint8_t> StreamOf(const std::vector<Chunk>& chunks) {
  MemorySave save;
  uint32_t written;
  for (const Chunk& chunk : chunks) {
    save.BeginChunk(chunk.id);
    save.Write(chunk.bytes.data(), uint32_t(chunk.bytes.size()), &written);
    save.EndChunk();
  }
  return save.Bytes();
}

Chunk KeyChunk(TimeValue t, const Matrix3& m) {
  // The buffer gets its full size first, because EncodeKey writes through a bare pointer.
  Chunk chunk{0x0004, std::vector<uint8_t>(kKeyImageSize)};
  EncodeKey(MatrixKey(t, m), false, chunk.bytes.data());
  return chunk;
}

template <class T>
void FillKeys(T& c) {
  AddKey(c, 0, Translation(1, 2, 3));
  AddKey(c, 1200, RotationZ(0.6) * Scale(2));
  AddKey(c, 4800, Scale(0.5) * Translation(0, -4, 1));
  c.keys[1].selected = 1;
  c.keys[2].marked = 1;
  // Set after the last AddKey, so that no edit replaces them, and all different, so that a field
  // lost or swapped in loading shows up.
  c.cachedValue = Translation(7);
  c.cacheValidity = Interval(10, 20);
  c.previousValue = Scale(3);
}

template <class T>
class PersistenceTest : public ::testing::Test {};
using Classes = ::testing::Types<LinearTransform, SmoothTransform>;
TYPED_TEST_SUITE(PersistenceTest, Classes);

TYPED_TEST(PersistenceTest, ControllerWithoutKeysWritesThreeChunks) {
  TypeParam c(0);
  const std::vector<Chunk> chunks = ChunksOf(Saved(c));
  ASSERT_EQ(chunks.size(), 3u);
  size_t total = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(chunks[i].id, i + 1);
    total += chunks[i].bytes.size();
  }
  // Only the sum of the three chunk sizes is checked, not the size of each.
  EXPECT_EQ(total, 112u);
  auto loaded = Loaded<TypeParam>(Saved(c));
  EXPECT_EQ(loaded->KeyCount(), 0);
  EXPECT_EQ(loaded->cacheValidity, FOREVER);
}

TYPED_TEST(PersistenceTest, KeysCacheAndSegmentsRoundTrip) {
  TypeParam c(0);
  FillKeys(c);
  auto loaded = Loaded<TypeParam>(Saved(c));
  ASSERT_EQ(loaded->KeyCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded->keys[i].time, c.keys[i].time);
    EXPECT_EQ(loaded->keys[i].value, c.keys[i].value);
    EXPECT_EQ(loaded->keys[i].selected, c.keys[i].selected);
    EXPECT_EQ(loaded->keys[i].marked, c.keys[i].marked);
  }
  EXPECT_EQ(loaded->cachedValue, Translation(7));
  EXPECT_EQ(loaded->cacheValidity, Interval(10, 20));
  EXPECT_EQ(loaded->previousValue, Scale(3));
  // Three keys have two computed segments, since no key follows the last one. Those two are
  // compared byte for byte below, which is stricter than comparing floats.
  ASSERT_EQ(loaded->segments.Count(), 3);
  // Segments are rebuilt from the keys alone; entries that are never computed stay defined.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(std::memcmp(&loaded->segments[i], &c.segments[i], sizeof(Matrix3)), 0) << i;
  EXPECT_EQ(loaded->keys[0].duration, c.keys[0].duration);
}

TYPED_TEST(PersistenceTest, KeyImagesAreLittleEndianWithZeroPadding) {
  TypeParam c(0);
  FillKeys(c);
  const std::vector<Chunk> chunks = ChunksOf(Saved(c));
  ASSERT_EQ(chunks.size(), 6u);
  const std::vector<uint8_t>& first = chunks[3].bytes;
  ASSERT_EQ(first.size(), 80u);
  EXPECT_EQ(first[0], 0);  // time 0
  const std::vector<uint8_t>& second = chunks[4].bytes;
  // 1200 is 0x04b0, so the low byte 0xb0 comes first and 0x04 second.
  EXPECT_EQ(second[0], 1200 & 0xff);
  EXPECT_EQ(second[1], 1200 >> 8);
  EXPECT_EQ(second[68], 1) << "selected";
  // The gaps lie between the time and the duration, which starts at offset 8, and after the mark
  // at offset 72.
  for (int offset : {4, 5, 6, 7, 76, 77, 78, 79}) EXPECT_EQ(second[offset], 0) << offset;
  const std::vector<uint8_t>& last = chunks[5].bytes;
  for (int offset = 8; offset < 16; ++offset) EXPECT_EQ(last[offset], 0) << "last duration";
  EXPECT_EQ(last[72], 1) << "marked";
  // 1.0f in the first element of the key's matrix, little-endian.
  const std::vector<uint8_t>& previous = chunks[0].bytes;
  // The first chunk holds previousValue, which FillKeys sets to Scale(3).
  EXPECT_EQ(previous[0], 0x00);
  EXPECT_EQ(previous[3], 0x40);  // 3.0f = 0x40400000
  EXPECT_EQ(previous[2], 0x40);
}

TEST(Persistence, OutOfOrderKeysLoadSortedAndUnknownChunksAreSkipped) {
  std::vector<Chunk> chunks = {KeyChunk(200, Translation(2)),
                               {0x0777, {1, 2, 3}},
                               KeyChunk(0, Translation(0)),
                               KeyChunk(100, Translation(1)),
                               KeyChunk(100, Translation(9))};
  auto c = Loaded<LinearTransform>(StreamOf(chunks));
  ASSERT_EQ(c->KeyCount(), 4);
  const TimeValue times[] = {0, 100, 100, 200};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c->keys[i].time, times[i]);
  EXPECT_EQ(c->keys[1].value, Translation(1)) << "keys at one time keep their stored order";
  EXPECT_EQ(c->keys[2].value, Translation(9));
  EXPECT_TRUE(c->cacheValidity.Empty()) << "no cache chunk: recomputed on first use";
  // The segment starts at the later of the two keys at 100: halfway from 9 to 2 is 5.5. Starting
  // from the other one would give 1.5.
  EXPECT_MATRIX_NEAR(EvaluateAbsolute(*c, 150), Translation(5.5f), 1e-6);
}

TYPED_TEST(PersistenceTest, KeysSharingATimeComeBackInOrderFromTheirOwnSave) {
  const std::vector<Chunk> chunks = {KeyChunk(4800, RotationZ(1)), KeyChunk(0, Scale(2)),
                                     KeyChunk(4800, Translation(3)), KeyChunk(4800, Scale(5))};
  auto first = Loaded<TypeParam>(StreamOf(chunks));
  const std::vector<uint8_t> saved = Saved(*first);
  auto second = Loaded<TypeParam>(saved);
  // The first load has sorted the keys, so another round trip must change nothing. Inserting a key
  // in front of others with its time would reverse the three keys at 4800 here.
  EXPECT_EQ(Saved(*second), saved);
  ASSERT_EQ(second->KeyCount(), 4);
  const Matrix3 order[] = {Scale(2), RotationZ(1), Translation(3), Scale(5)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(second->keys[i].value, order[i]) << i;
  // The times cover both sides outside the keys, a point between them and the shared time itself.
  for (TimeValue t : {-100, 0, 2400, 4800, 6000})
    EXPECT_EQ(EvaluateAbsolute(*second, t), EvaluateAbsolute(*first, t)) << t;
}

TEST(Persistence, ShortKeyChunkIsNotInserted) {
  std::vector<Chunk> chunks = {KeyChunk(0, Translation(0)), KeyChunk(100, Translation(1)),
                               KeyChunk(200, Translation(2))};
  chunks[1].bytes.resize(40);
  // Loading stops at the chunk cut from 80 to 40 bytes, so the intact key at 200 after it is not
  // read either.
  auto c = Loaded<SmoothTransform>(StreamOf(chunks), IO_ERROR);
  ASSERT_EQ(c->KeyCount(), 1);
  EXPECT_EQ(c->keys[0].time, 0);
  EXPECT_EQ(c->segments.Count(), 1);
}

TEST(Persistence, EveryTruncationLoadsFewerKeysOrFails) {
  LinearTransform c(0);
  FillKeys(c);
  const std::vector<uint8_t> bytes = Saved(c);
  for (size_t size = 0; size < bytes.size(); ++size) {
    // The bytes come from the linear class and are loaded by the smooth one, as both use the same
    // chunks.
    auto loaded = std::make_unique<SmoothTransform>(1);
    MemoryLoad load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size));
    const IOResult result = loaded->Load(&load);
    // A cut between two chunks can look like a normal end of the stream, so success is accepted as
    // long as a key is absent.
    EXPECT_TRUE(result != IO_OK || loaded->KeyCount() < 3) << "size " << size;
    EXPECT_EQ(loaded->segments.Count(), loaded->KeyCount());
    // The keys that did load are the first ones saved, in the same order.
    for (int i = 0; i < loaded->KeyCount(); ++i) EXPECT_EQ(loaded->keys[i].time, c.keys[i].time);
  }
}

}  // namespace
