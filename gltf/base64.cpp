/*
 * Turns three bytes at a time into a 24-bit group written as four 6-bit digits, then pads out any
 * shorter tail.
 */
#include "gltf/base64.h"

namespace gltf_export {

void AppendBase64(std::span<const uint8_t> bytes, std::string& out) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out += kDigits[(group >> shift) & 63];
  }
  if (i == bytes.size()) return;
  const bool two = i + 2 == bytes.size();
  // Missing bytes count as zero bits, so a lone 0x4D becomes "TQ==".
  const uint32_t group = uint32_t(bytes[i]) << 16 | (two ? uint32_t(bytes[i + 1]) << 8 : 0);
  out += kDigits[(group >> 18) & 63];
  out += kDigits[(group >> 12) & 63];
  out += two ? kDigits[(group >> 6) & 63] : '=';
  out += '=';
}

}  // namespace gltf_export
