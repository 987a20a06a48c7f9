/*
 * Sends one buffer through an OutputStream; Finish reports any failure that Write recorded.
 */
#include "host/output_path.h"

#include "host/output_stream.h"

bool WriteOutputPath(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  OutputStream stream;
  if (!stream.Open(path, error)) return false;
  stream.Write(bytes);
  return stream.Finish(error);
}
