#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "hostapi/host_export.h"

// An output path written piece by piece, as the bytes are made, by the rules of
// WriteOutputPath (host/output_path.h): a regular file, or none yet, through a temporary file
// beside it that Finish renames into place; a link's target so; a device, FIFO or socket
// directly; a folder refused. Until Finish succeeds the previous file stays as it was, and a
// stream given up (Discard, destruction, memory running out) removes its temporary file.
//
// While the temporary file exists, Ctrl-C, SIGTERM and SIGHUP are held back on the thread that
// opened the stream and on every thread it starts meanwhile (they inherit the mask); Stopped()
// says that one came, for the writer to stop, and the signal ends the program once the
// temporary file is gone. Open, Finish and Discard belong to one thread; Write and WriteAt may
// come from others, one at a time for Write.
class HOST_API OutputStream {
 public:
  OutputStream();
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // Opens `path` as a person means it; false with `error` naming it and the system's reason.
  bool Open(const std::string& path, std::string& error);
  // Appends `bytes`. False once anything has failed; Finish then says what.
  bool Write(std::span<const uint8_t> bytes);
  // Whether WriteAt may be used: a regular file, written through its temporary file.
  bool Seekable() const;
  // Writes `bytes` at `offset` from the start of the file, from any thread; a gap left
  // unwritten reads as zero bytes. False once anything has failed.
  bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
  // Whether a held signal came: the writer should stop and give up.
  bool Stopped() const;
  // Puts the file in place (synced, renamed over the old one) or closes the direct
  // destination. False with `error` when that or an earlier write failed, the temporary file
  // removed and the previous file kept.
  bool Finish(std::string& error);
  // Gives up: the temporary file is removed and the previous file kept.
  void Discard();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Removes the temporary files of every stream not yet finished or given up. Allocates nothing
// and calls only what a signal handler may, for a program about to end at once.
HOST_API void RemoveUnfinishedOutputs();
