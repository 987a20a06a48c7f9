/*
 * Walks nested chunks, with Fetch supplying the bytes. After Start has checked the header,
 * OpenChunk pushes a level, Read consumes a byte chunk's content and CloseChunk pops the level.
 * The walk's state is position_ and the open_ stack.
 */
#include "host/chunk_load.h"

#include <cstring>

#include "host/stream_format.h"

using namespace stream_format;

void ChunkLoad::Start(size_t size) {
  size_ = size;
  uint8_t header[kHeaderSize];
  headerOk_ = size >= kHeaderSize && Fetch(0, header, kHeaderSize) &&
              std::memcmp(header, kMagic, sizeof kMagic) == 0 && GetLE(header + 4, 4) == kVersion;
  position_ = headerOk_ ? kHeaderSize : size;
}

IOResult ChunkLoad::OpenChunk() {
  if (!headerOk_) return IO_ERROR;
  if (!open_.empty() && !open_.back().container) return IO_END;  // bytes have no children
  const size_t end = LevelEnd();
  if (position_ == end) return IO_END;
  uint8_t header[kChunkHeaderSize];
  if (end - position_ < kChunkHeaderSize || !Fetch(position_, header, kChunkHeaderSize))
    return IO_ERROR;
  const auto id = uint16_t(GetLE(header, 2));
  const auto flags = uint16_t(GetLE(header + 2, 2));
  const uint64_t length = GetLE(header + 4, 4);
  const size_t begin = position_ + kChunkHeaderSize;
  // Compared with the room left rather than added to begin, so a huge length cannot overflow; a
  // length of 12 with 10 bytes left is an error. This keeps every child inside its parent.
  if ((flags & ~kContainerFlag) != 0 || length > end - begin) return IO_ERROR;
  open_.push_back({id, (flags & kContainerFlag) != 0, begin, begin + size_t(length)});
  position_ = begin;
  return IO_OK;
}

uint16_t ChunkLoad::CurChunkID() {
  return open_.empty() ? 0 : open_.back().id;
}

IOResult ChunkLoad::Read(void* bytes, uint32_t count, uint32_t* read) {
  if (read) *read = 0;
  if (open_.empty() || open_.back().container) return IO_ERROR;
  if (count > open_.back().end - position_ || !Fetch(position_, bytes, count)) return IO_ERROR;
  position_ += count;
  if (read) *read = count;
  return IO_OK;
}

IOResult ChunkLoad::CloseChunk() {
  if (open_.empty()) return IO_ERROR;
  // Jumps over whatever was not read, so a caller can skip a chunk it does not know.
  position_ = open_.back().end;
  open_.pop_back();
  return IO_OK;
}
