#pragma once

// The commands that write a file, each with an output name it takes.

#include <ostream>
#include <string>
#include <vector>

struct WritingCommand {
  const char* name;
  const char* extension;  // of its output
};

inline const WritingCommand kWritingCommands[] = {
    {"save", ".json"}, {"eval", ".txt"}, {"export", ".glb"}, {"render", ".svg"}};

// For a test's name and failures.
inline void PrintTo(const WritingCommand& command, std::ostream* out) {
  *out << command.name;
}

// The command line that writes `scene` to `out`, then `extra`.
inline std::vector<std::string> WriteArguments(const WritingCommand& command,
                                               const std::string& scene, const std::string& out,
                                               const std::vector<std::string>& extra = {}) {
  std::vector<std::string> arguments = {command.name, scene};
  if (std::string(command.name) != "save") arguments.push_back("-o");
  arguments.push_back(out);
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}
