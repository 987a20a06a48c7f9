#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

// Every file a command writes goes through here, and so through WriteOutputPath: a regular file
// atomically (a temporary file beside it, renamed into place, with Ctrl-C and SIGTERM held back
// meanwhile so that none is left behind), a link's target, a device or FIFO directly, a folder
// refused. "-" is standard output. False with `error` naming the path and the system's reason.
bool WriteOutput(const std::string& path, std::span<const uint8_t> bytes, std::string& error);
bool WriteOutput(const std::string& path, std::string_view text, std::string& error);

// Flushes standard output; false with `error` naming it and the system's reason.
bool FinishStandardOutput(std::string& error);

// A write failure is bad input (a path that cannot be written), the same for every command.
constexpr int kWriteFailureStatus = 2;
