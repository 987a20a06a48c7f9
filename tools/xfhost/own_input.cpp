/*
 * Stops a command that would replace the scene it reads, by asking the system which file each path
 * leads to rather than comparing spellings.
 */
#include "tools/xfhost/own_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

bool SameFile(const std::string& input, const std::string& output) {
  struct stat in {
  }, out{};
  const bool inputKnown =
      input == "-" ? ::fstat(STDIN_FILENO, &in) == 0 : ::stat(input.c_str(), &in) == 0;
  // An output that does not exist yet fails stat and so matches nothing. Inode numbers are unique
  // only within a device, hence both comparisons.
  return inputKnown && ::stat(output.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
         in.st_ino == out.st_ino;
}

}  // namespace

void AddForceOption(CLI::App& command, bool& force) {
  command.add_flag("--force", force, "Replace SCENE itself when the output is the same file");
}

bool RefusesOwnInput(const char* command, const std::string& input, const std::string& output,
                     bool force) {
  if (force || output.empty() || output == "-" || !SameFile(input, output)) return false;
  std::fprintf(stderr, "xfhost %s: %s is the same file as %s; give --force to replace it\n",
               command, output.c_str(), input == "-" ? "standard input" : input.c_str());
  return true;
}
