#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/chunk_load.h"

// Load stream that reads a scene file as the walk goes, a block at a time, so that loading
// holds no more of the file than one block. It walks the chunks exactly as MemoryLoad walks
// the same bytes.
class HOST_API FileLoad : public ChunkLoad {
 public:
  static constexpr size_t kBlockSize = 1 << 16;

  // Null with `error` naming the path and what is wrong when the file cannot be opened; a
  // folder, a device and the like are refused as not regular files.
  static std::unique_ptr<FileLoad> Open(const std::string& path, std::string& error,
                                        size_t blockSize = kBlockSize);
  ~FileLoad() override;
  FileLoad(const FileLoad&) = delete;
  FileLoad& operator=(const FileLoad&) = delete;

  // Why reading the file failed, once it has (the walk then gives IO_ERROR); empty before.
  const std::string& ReadFailure() const { return readFailure_; }

 protected:
  bool Fetch(size_t at, void* out, size_t count) override;

 private:
  explicit FileLoad(size_t blockSize);
  bool ReadAt(size_t at, uint8_t* out, size_t count);

  int fd_ = -1;
  size_t size_ = 0;
  std::vector<uint8_t> block_;
  size_t blockStart_ = 0, blockLength_ = 0;
  std::string readFailure_;
};
