/*
 * Serves the chunk walk from a regular file through one cached block. Open validates the path and
 * lets Start read the header; from then on Fetch copies from the block, refills it, or reads long
 * requests directly.
 */
#include "host/file_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

std::unique_ptr<FileLoad> FileLoad::Open(const std::string& path, std::string& error,
                                         size_t blockSize) {
  // Looked at before it is opened: opening a FIFO would wait for a writer.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    error = path + (::access(path.c_str(), F_OK) == 0 ? ": not a regular file" : ": no such file");
    return nullptr;
  }
  // The block first, so that running out of memory leaves no file open.
  std::unique_ptr<FileLoad> load(new FileLoad(std::max<size_t>(blockSize, 1)));
  load->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Checked again on the descriptor, since the path may have come to name something else after the
  // first look.
  if (load->fd_ < 0 || ::fstat(load->fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    error = path + ": cannot open: " + std::strerror(load->fd_ < 0 ? errno : EINVAL);
    return nullptr;
  }
  // Set before Start, whose Fetch needs it to limit the refill.
  load->size_ = size_t(status.st_size);
  load->Start(load->size_);
  return load;
}

FileLoad::FileLoad(size_t blockSize) : block_(blockSize) {}

FileLoad::~FileLoad() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileLoad::Fetch(size_t at, void* out, size_t count) {
  auto* to = static_cast<uint8_t*>(out);
  while (count > 0) {
    if (at >= blockStart_ && at < blockStart_ + blockLength_) {
      const size_t n = std::min(count, blockStart_ + blockLength_ - at);
      std::memcpy(to, block_.data() + (at - blockStart_), n);
      to += n, at += n, count -= n;
    } else if (count >= block_.size()) {
      return ReadAt(at, to, count);  // a long read goes straight to its place
    } else {
      // Marks the block empty first, so that a failed read cannot leave half-overwritten bytes
      // that count as cached.
      blockLength_ = 0;
      // The block starts at `at`, not at a multiple of its size; at 65536 in a 70000-byte file it
      // takes 4464 bytes.
      const size_t length = std::min(block_.size(), size_ - at);
      if (!ReadAt(at, block_.data(), length)) return false;
      blockStart_ = at, blockLength_ = length;
    }
  }
  return true;
}

// pread may return fewer bytes than asked, so it repeats until the count is met.
bool FileLoad::ReadAt(size_t at, uint8_t* out, size_t count) {
  while (count > 0) {
    const ssize_t n = ::pread(fd_, out, count, off_t(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      readFailure_ = n < 0 ? std::strerror(errno) : "the file became shorter while it was read";
      return false;
    }
    out += n, at += size_t(n), count -= size_t(n);
  }
  return true;
}
