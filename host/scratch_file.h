#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hostapi/host_export.h"

// A file without a name for bytes too many to hold in memory: written at offsets, from any
// thread, and read back. Made in a folder of the caller's choice where it can be (beside the
// output it is for, on the same disk), else in the system's temporary folder; it has no name
// there, so it is gone once closed, however the program ends.
class HOST_API ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // False with `error` saying why no such file can be made.
  bool Create(const std::string& folder, std::string& error);
  // False with errno set when the bytes cannot be written.
  bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
  // Reads `into.size()` bytes from `offset`; a part never written reads as zero bytes. False
  // with errno set.
  bool ReadAt(uint64_t offset, std::span<uint8_t> into);

 private:
  int fd_ = -1;
};
