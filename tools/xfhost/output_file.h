#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Every file a command writes goes through here: atomically (a temporary file beside it,
// renamed into place), with Ctrl-C and SIGTERM held back meanwhile so that no temporary file
// is left behind. "-" is standard output. False with `error` naming the path and the system's
// reason.
bool WriteOutput(const std::string& path, const std::string& bytes, std::string& error);
bool WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Flushes standard output; false with `error` naming it and the system's reason.
bool FinishStandardOutput(std::string& error);

// A write failure is bad input (a path that cannot be written), the same for every command.
constexpr int kWriteFailureStatus = 2;
