#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace gltf_export {

// Appends the standard base64 of `bytes` (RFC 4648, with '=' padding) to `out`, as a glTF data
// URI holds a buffer. Pieces whose sizes are multiples of 3 encode to the pieces of the
// whole's text.
void AppendBase64(std::span<const uint8_t> bytes, std::string& out);

}  // namespace gltf_export
