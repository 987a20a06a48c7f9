#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostapi/scene_stream.h"

// Save stream into memory. Chunks nest: a chunk that gets a child becomes a container and
// holds no bytes of its own.
class HOST_API MemorySave : public ISave {
 public:
  void BeginChunk(uint16_t id) override;
  IOResult Write(const void* bytes, uint32_t count, uint32_t* written) override;
  void EndChunk() override;

  // False when the chunks did not balance or a chunk mixed bytes and children.
  bool Ok() const { return ok_ && open_.empty(); }
  // The whole stream: header, then the chunks.
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  struct Open {
    size_t headerAt;
    bool hasBytes = false;
    bool hasChildren = false;
  };
  std::vector<uint8_t> bytes_ = Header();
  std::vector<Open> open_;
  bool ok_ = true;

  static std::vector<uint8_t> Header();
};

// Load stream over bytes in memory (which it copies). Every read stays inside the open chunk
// and inside the bytes; a malformed stream gives IO_ERROR, never more.
class HOST_API MemoryLoad : public ILoad {
 public:
  explicit MemoryLoad(std::vector<uint8_t> bytes);

  // False when the bytes do not start with the scene header.
  bool HeaderOk() const { return headerOk_; }
  // Where the reader stands, from the first byte of the stream.
  size_t Offset() const { return position_; }

  IOResult OpenChunk() override;
  uint16_t CurChunkID() override;
  IOResult Read(void* bytes, uint32_t count, uint32_t* read) override;
  IOResult CloseChunk() override;

 private:
  struct Open {
    uint16_t id;
    bool container;
    size_t begin;  // first byte of the content
    size_t end;    // one past the last
  };
  size_t LevelEnd() const { return open_.empty() ? bytes_.size() : open_.back().end; }

  std::vector<uint8_t> bytes_;
  std::vector<Open> open_;
  size_t position_ = 0;
  bool headerOk_ = false;
};

// Reads a whole file; false with `error` set when it cannot be read.
HOST_API bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                            std::string& error);
