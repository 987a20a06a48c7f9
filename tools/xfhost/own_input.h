#pragma once

#include <CLI/CLI.hpp>
#include <string>

// Adds --force to a command that writes a file: replace the command's own input with it.
void AddForceOption(CLI::App& command, bool& force);

// Whether a command would write over its input: `output` is `input` itself, the same device
// and inode, so that hard links, symbolic links and other spellings of a path count ("-" as
// input is standard input; "-" as output writes no file). Then, without `force`, prints the
// refusal for `command` and returns true.
bool RefusesOwnInput(const char* command, const std::string& input, const std::string& output,
                     bool force);
