#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "host/output_stream.h"

// Every file a command writes goes through here, and so through WriteOutputPath: a regular file
// atomically (a temporary file beside it, renamed into place, with Ctrl-C and SIGTERM held back
// meanwhile so that none is left behind), a link's target, a device or FIFO directly, a folder
// refused. "-" is standard output. False with `error` naming the path and the system's reason.
bool WriteOutput(const std::string& path, std::span<const uint8_t> bytes, std::string& error);
bool WriteOutput(const std::string& path, std::string_view text, std::string& error);

// The same written piece by piece as a command makes it, through OutputStream for a path: what
// was written before a failure or a stop never replaces the old file.
class StreamedOutput {
 public:
  // False with `error` naming the path and the system's reason.
  bool Open(const std::string& path, std::string& error);
  // False once a write has failed; Finish says why.
  bool Write(std::string_view text);
  // Whether a held Ctrl-C, SIGTERM or SIGHUP came: stop, and give up.
  bool Stopped() const { return !standardOutput_ && file_.Stopped(); }
  // False with `error` when this or an earlier write failed; the old file is kept then.
  bool Finish(std::string& error);
  // Gives up; the old file is kept.
  void Discard() { file_.Discard(); }

 private:
  bool standardOutput_ = false;
  int failure_ = 0;  // errno of a failed write to standard output
  OutputStream file_;
};

// Flushes standard output; false with `error` naming it and the system's reason.
bool FinishStandardOutput(std::string& error);

// A write failure is bad input (a path that cannot be written), the same for every command.
constexpr int kWriteFailureStatus = 2;
