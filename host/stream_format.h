#pragma once

#include <cstddef>
#include <cstdint>

// The layout of a scene stream, as the save and load streams write and read it.
namespace stream_format {

// File header: four magic bytes and a 32-bit format version, little-endian.
inline constexpr uint8_t kMagic[4] = {'X', 'F', 'S', 'C'};
inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeaderSize = 8;
// Chunk header: 16-bit id, 16-bit flags, 32-bit content length.
inline constexpr size_t kChunkHeaderSize = 8;
inline constexpr uint16_t kContainerFlag = 0x1;

inline uint64_t GetLE(const uint8_t* in, int size) {
  uint64_t value = 0;
  for (int i = 0; i < size; ++i) value |= uint64_t(in[i]) << (8 * i);
  return value;
}

}  // namespace stream_format
