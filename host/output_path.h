#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hostapi/host_export.h"

// Writes `bytes` to `path` as a person means the path; every file the host's programs and the
// Python module write goes through here.
// - A regular file, or none yet, is replaced atomically: the bytes go to a temporary file
//   beside it, renamed into place once complete, with Ctrl-C, SIGTERM and SIGHUP held back
//   meanwhile, so that a failure or a stop leaves the previous file and no temporary one. A
//   replaced file keeps its permission bits, and its owner and group where the process may set
//   them; a new file gets what any new file gets (0666 less the umask).
// - A symbolic link: its target is written so, in the target's folder; the link stays.
// - A character or block device, a FIFO or a socket is written directly, without a temporary
//   file and without truncating it. A FIFO that no process reads is refused, not waited on.
// - A folder is refused.
// False with `error` naming the path and the system's reason. OutputStream
// (host/output_stream.h) writes the same way piece by piece.
HOST_API bool WriteOutputPath(const std::string& path, std::span<const uint8_t> bytes,
                              std::string& error);
