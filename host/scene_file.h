#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/chunk_load.h"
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

// Load stream over bytes in memory, which it takes (move them in to spare a copy).
class HOST_API MemoryLoad : public ChunkLoad {
 public:
  explicit MemoryLoad(std::vector<uint8_t> bytes);

 protected:
  bool Fetch(size_t at, void* out, size_t count) override;

 private:
  std::vector<uint8_t> bytes_;
};

// Reads a whole file; false with `error` set when it cannot be read.
HOST_API bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                            std::string& error);
