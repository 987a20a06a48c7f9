#pragma once

#include <cstdint>

#include "hostapi/host_export.h"

// Results of the scene stream operations.
using IOResult = int;
inline constexpr IOResult IO_OK = 0;
inline constexpr IOResult IO_ERROR = 1;  // a malformed stream, or a read past a chunk's end
inline constexpr IOResult IO_END = 2;    // no further chunk at this level

// The host's save stream: objects write their data as chunks, which may nest.
class HOST_API ISave {
 public:
  virtual ~ISave();
  virtual void BeginChunk(uint16_t id) = 0;
  virtual IOResult Write(const void* bytes, uint32_t count, uint32_t* written) = 0;
  virtual void EndChunk() = 0;
};

// The host's load stream: presents the chunks again, in order, one nesting level at a time.
class HOST_API ILoad {
 public:
  virtual ~ILoad();
  // Opens the next chunk inside the open one (or at the top): IO_OK, IO_END or IO_ERROR.
  virtual IOResult OpenChunk() = 0;
  virtual uint16_t CurChunkID() = 0;
  // Reads exactly `count` bytes of the open chunk, or nothing (IO_ERROR, *read = 0) when
  // fewer remain.
  virtual IOResult Read(void* bytes, uint32_t count, uint32_t* read) = 0;
  // Closes the open chunk, skipping what was not read of it.
  virtual IOResult CloseChunk() = 0;
};
