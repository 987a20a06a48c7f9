#include "hostapi/scene_stream.h"

#include <cstring>

#include "host/scene_file.h"

namespace {

// File header: four magic bytes and a 32-bit format version, little-endian.
constexpr uint8_t kMagic[4] = {'X', 'F', 'S', 'C'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 8;
// Chunk header: 16-bit id, 16-bit flags, 32-bit content length.
constexpr size_t kChunkHeaderSize = 8;
constexpr uint16_t kContainerFlag = 0x1;

void PutLE(std::vector<uint8_t>& out, size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

uint64_t GetLE(const std::vector<uint8_t>& in, size_t at, int size) {
  uint64_t value = 0;
  for (int i = 0; i < size; ++i) value |= uint64_t(in[at + i]) << (8 * i);
  return value;
}

}  // namespace

ISave::~ISave() = default;
ILoad::~ILoad() = default;

std::vector<uint8_t> MemorySave::Header() {
  std::vector<uint8_t> header(kHeaderSize);
  std::memcpy(header.data(), kMagic, sizeof kMagic);
  PutLE(header, 4, kVersion, 4);
  return header;
}

void MemorySave::BeginChunk(uint16_t id) {
  if (!open_.empty()) {
    Open& parent = open_.back();
    if (parent.hasBytes) ok_ = false;
    parent.hasChildren = true;
  }
  open_.push_back({bytes_.size()});
  bytes_.resize(bytes_.size() + kChunkHeaderSize);
  PutLE(bytes_, open_.back().headerAt, id, 2);
}

IOResult MemorySave::Write(const void* bytes, uint32_t count, uint32_t* written) {
  if (written) *written = 0;
  if (open_.empty() || open_.back().hasChildren) {
    ok_ = false;
    return IO_ERROR;
  }
  open_.back().hasBytes = true;
  const auto* p = static_cast<const uint8_t*>(bytes);
  bytes_.insert(bytes_.end(), p, p + count);
  if (written) *written = count;
  return IO_OK;
}

void MemorySave::EndChunk() {
  if (open_.empty()) {
    ok_ = false;
    return;
  }
  const Open chunk = open_.back();
  open_.pop_back();
  const size_t length = bytes_.size() - chunk.headerAt - kChunkHeaderSize;
  if (length > UINT32_MAX) ok_ = false;
  PutLE(bytes_, chunk.headerAt + 2, chunk.hasChildren ? kContainerFlag : 0, 2);
  PutLE(bytes_, chunk.headerAt + 4, uint32_t(length), 4);
}

MemoryLoad::MemoryLoad(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  headerOk_ = bytes_.size() >= kHeaderSize && std::memcmp(bytes_.data(), kMagic, 4) == 0 &&
              GetLE(bytes_, 4, 4) == kVersion;
  position_ = headerOk_ ? kHeaderSize : bytes_.size();
}

IOResult MemoryLoad::OpenChunk() {
  if (!headerOk_) return IO_ERROR;
  if (!open_.empty() && !open_.back().container) return IO_END;  // bytes have no children
  const size_t end = LevelEnd();
  if (position_ == end) return IO_END;
  if (end - position_ < kChunkHeaderSize) return IO_ERROR;
  const uint16_t id = uint16_t(GetLE(bytes_, position_, 2));
  const uint16_t flags = uint16_t(GetLE(bytes_, position_ + 2, 2));
  const uint64_t length = GetLE(bytes_, position_ + 4, 4);
  const size_t begin = position_ + kChunkHeaderSize;
  if ((flags & ~kContainerFlag) != 0 || length > end - begin) return IO_ERROR;
  open_.push_back({id, (flags & kContainerFlag) != 0, begin, begin + size_t(length)});
  position_ = begin;
  return IO_OK;
}

uint16_t MemoryLoad::CurChunkID() {
  return open_.empty() ? 0 : open_.back().id;
}

IOResult MemoryLoad::Read(void* bytes, uint32_t count, uint32_t* read) {
  if (read) *read = 0;
  if (open_.empty() || open_.back().container) return IO_ERROR;
  if (count > open_.back().end - position_) return IO_ERROR;
  std::memcpy(bytes, bytes_.data() + position_, count);
  position_ += count;
  if (read) *read = count;
  return IO_OK;
}

IOResult MemoryLoad::CloseChunk() {
  if (open_.empty()) return IO_ERROR;
  position_ = open_.back().end;
  open_.pop_back();
  return IO_OK;
}
