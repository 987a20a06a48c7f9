#pragma once

// Runs the built xfhost program as a person would, and gives each test a folder of its own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct XfhostRun {
  // The exit status, or 128 plus the signal number when the program was killed by one.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `xfhost <arguments>` from $XF_BUILD_DIR/bin in `workDir` (the test's own working
// directory when empty), with standard input from /dev/null.
XfhostRun RunXfhost(const std::vector<std::string>& arguments,
                    const std::filesystem::path& workDir = {});

// What a run reads, where its output goes, and what to do while it runs.
struct XfhostIo {
  std::string input;   // standard input's content; /dev/null when empty
  std::string output;  // a file (an existing one, such as /dev/full) for standard output
  // Called again and again, with the program's process id, until the program exits.
  std::function<void(int pid)> whileRunning;
  // The program's address space in bytes, as `ulimit -v` sets it; 0 for no limit.
  uint64_t addressSpace = 0;
};
XfhostRun RunXfhostWith(const std::vector<std::string>& arguments, const XfhostIo& io,
                        const std::filesystem::path& workDir = {});

// A fresh folder under the test temporary directory, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The full path of `name` inside the folder, as a string for the command line.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // Writes `content` to `name` and returns its full path.
  std::string Write(const std::string& name, const std::string& content) const;
  std::string Write(const std::string& name, const std::vector<uint8_t>& content) const;
  // Every name in the folder, hidden ones included, sorted.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path path_;
};

std::string ReadText(const std::filesystem::path& path);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
