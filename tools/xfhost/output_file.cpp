#include "tools/xfhost/output_file.h"

#include <cerrno>
#include <cstring>

#include "host/output_path.h"

bool WriteOutput(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  if (path != "-") return WriteOutputPath(path, bytes, error);
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    error = std::string("standard output: cannot write: ") + std::strerror(errno);
    return false;
  }
  return FinishStandardOutput(error);
}

bool WriteOutput(const std::string& path, std::string_view text, std::string& error) {
  return WriteOutput(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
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
