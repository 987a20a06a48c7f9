/*
 * Keeps bulk data in a nameless file, so closing the descriptor is all the clean-up there is.
 * Create has to succeed before WriteAt or ReadAt, as it supplies the descriptor they use. Both
 * pass explicit offsets instead of moving a shared file position, and loop until the whole span is
 * handled.
 */
#include "host/scratch_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// An unnamed file in `folder`, or -1 with errno.
int Unnamed(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Only these two errors lead to the named file, EISDIR coming from kernels that do not know
  // O_TMPFILE; others, such as a missing folder, go straight back to Create.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
  // A file system without unnamed files: a named one, its name removed at once.
  std::string name = (std::filesystem::path(folder) / ".scratch.XXXXXX").string();
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

}  // namespace

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ScratchFile::Create(const std::string& folder, std::string& error) {
  fd_ = Unnamed(folder.empty() ? "." : folder);
  if (fd_ >= 0) return true;
  std::error_code code;
  const std::string temporary = std::filesystem::temp_directory_path(code).string();
  if (!code) fd_ = Unnamed(temporary);
  if (fd_ >= 0) return true;
  error =
      "cannot make a scratch file in " + folder + " or " + temporary + ": " + std::strerror(errno);
  return false;
}

bool ScratchFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // One call may take only a part: if 6 of 10 bytes go out, the next round writes 4 at offset +
    // 6.
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool ScratchFile::ReadAt(uint64_t offset, std::span<uint8_t> into) {
  size_t done = 0;
  while (done < into.size()) {
    const ssize_t n = ::pread(fd_, into.data() + done, into.size() - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // Reading 16 bytes at 92 of a 100-byte file gets 8, then 0, and the last 8 are zeroed here.
    if (n == 0) {  // beyond what was written
      std::memset(into.data() + done, 0, into.size() - done);
      return true;
    }
    done += size_t(n);
  }
  return true;
}
