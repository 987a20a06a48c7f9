/*
 * Converts matrices, intervals and keys to fixed-size byte images and back. Everything passes
 * through Put32 and Get32, which place bytes by shifting, so the machine's byte order does not
 * matter. Each decoder reads the offsets its encoder wrote, so the two must change together. The
 * caller provides a buffer of the full image size.
 */
#include "controller/key_image.h"

#include <bit>
#include <cstring>

namespace {

// Lowest byte first: 0x01020304 is written as 04 03 02 01.
void Put32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (8 * i));
}

uint32_t Get32(const uint8_t* in) {
  return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

void Put64(uint8_t* out, uint64_t v) {
  Put32(out, uint32_t(v));
  Put32(out + 4, uint32_t(v >> 32));
}

uint64_t Get64(const uint8_t* in) {
  return uint64_t(Get32(in)) | uint64_t(Get32(in + 4)) << 32;
}

}  // namespace

void EncodeMatrix(const Matrix3& m, uint8_t* out) {
  // Row by row, three floats to a row: m[1][0] goes to offset 12, and the flags follow the twelve
  // floats at 48. Copying the bits keeps each float exact.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) Put32(out + 4 * (3 * r + c), std::bit_cast<uint32_t>(m.m[r][c]));
  Put32(out + 48, m.flags);
}

Matrix3 DecodeMatrix(const uint8_t* in) {
  Matrix3 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = std::bit_cast<float>(Get32(in + 4 * (3 * r + c)));
  m.flags = Get32(in + 48);
  return m;
}

void EncodeInterval(const Interval& interval, uint8_t* out) {
  Put32(out, uint32_t(interval.Start()));
  Put32(out + 4, uint32_t(interval.End()));
}

Interval DecodeInterval(const uint8_t* in) {
  return Interval(TimeValue(Get32(in)), TimeValue(Get32(in + 4)));
}

void EncodeKey(const MatrixKey& key, bool last, uint8_t* out) {
  // Clears the padding at 4 and 76, which no later line writes, so equal keys give equal images.
  std::memset(out, 0, kKeyImageSize);
  Put32(out, uint32_t(key.time));
  Put64(out + 8, last ? 0 : std::bit_cast<uint64_t>(key.duration));
  EncodeMatrix(key.value, out + 16);
  Put32(out + 68, uint32_t(key.selected));
  Put32(out + 72, uint32_t(key.marked));
}

MatrixKey DecodeKey(const uint8_t* in) {
  MatrixKey key;
  key.time = TimeValue(Get32(in));
  key.duration = std::bit_cast<double>(Get64(in + 8));
  key.value = DecodeMatrix(in + 16);
  key.selected = int32_t(Get32(in + 68));
  key.marked = int32_t(Get32(in + 72));
  return key;
}
