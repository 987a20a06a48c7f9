#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/scene_file.h"

namespace {

std::string Reason() {
  return std::strerror(errno);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code code;
  if (!std::filesystem::is_regular_file(path, code)) {
    error =
        path + (std::filesystem::exists(path, code) ? ": not a regular file" : ": no such file");
    return false;
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = path + ": cannot open: " + Reason();
    return false;
  }
  // Read at once into bytes of the file's size: growing them as they come would copy them.
  const std::streamoff size = in.tellg();
  in.seekg(0);
  bytes.resize(size > 0 ? size_t(size) : 0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  bytes.resize(size_t(in.gcount()));
  if (in) bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), {});  // it grew since
  if (in.bad()) {
    error = path + ": cannot read";
    return false;
  }
  return true;
}
