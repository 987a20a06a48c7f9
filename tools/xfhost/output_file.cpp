#include "tools/xfhost/output_file.h"

#include <cerrno>
#include <cstring>

#include "host/scene_file.h"
#include "tools/xfhost/held_signals.h"

namespace {

bool WriteStandardOutput(const char* data, size_t size, std::string& error) {
  errno = 0;
  if (std::fwrite(data, 1, size, stdout) != size) {
    error = std::string("standard output: cannot write: ") + std::strerror(errno);
    return false;
  }
  return FinishStandardOutput(error);
}

}  // namespace

bool WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  if (path == "-")
    return WriteStandardOutput(reinterpret_cast<const char*>(bytes.data()), bytes.size(), error);
  const HeldSignals held;
  return WriteFileAtomically(path, bytes, error);
}

bool WriteOutput(const std::string& path, const std::string& bytes, std::string& error) {
  if (path == "-") return WriteStandardOutput(bytes.data(), bytes.size(), error);
  return WriteOutput(path, std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
}

bool FinishStandardOutput(std::string& error) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    error = std::string("standard output: cannot write: ") +
            (errno ? std::strerror(errno) : "the stream failed");
    return false;
  }
  return true;
}
