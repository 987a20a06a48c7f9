#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostapi/scene_stream.h"

// The walk of a load stream over a scene stream's bytes, wherever they are held (MemoryLoad,
// FileLoad). Every read stays inside the open chunk and inside the bytes; a malformed stream
// gives IO_ERROR, never more.
class HOST_API ChunkLoad : public ILoad {
 public:
  // False when the bytes do not start with the scene header.
  bool HeaderOk() const { return headerOk_; }
  // Where the reader stands, from the first byte of the stream.
  size_t Offset() const { return position_; }

  IOResult OpenChunk() override;
  uint16_t CurChunkID() override;
  IOResult Read(void* bytes, uint32_t count, uint32_t* read) override;
  IOResult CloseChunk() override;

 protected:
  // Reads the header of a stream of `size` bytes, once Fetch can give them.
  void Start(size_t size);
  // Copies the `count` bytes from `at`, all inside the stream; false when they cannot be had.
  virtual bool Fetch(size_t at, void* out, size_t count) = 0;

 private:
  struct Open {
    uint16_t id;
    bool container;
    size_t begin;  // first byte of the content
    size_t end;    // one past the last
  };
  size_t LevelEnd() const { return open_.empty() ? size_ : open_.back().end; }

  std::vector<Open> open_;
  size_t size_ = 0;
  size_t position_ = 0;
  bool headerOk_ = false;
};
