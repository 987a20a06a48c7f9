/*
 * Builds a scene stream in one growing byte vector and serves such bytes back for loading.
 * BeginChunk reserves a header and pushes its position on open_, Write appends to the innermost
 * chunk, and EndChunk pops that position and fills in flags and length. Misuse clears ok_ for
 * good, so a caller can check once at the end.
 */
#include "hostapi/scene_stream.h"

#include <cstring>
#include <utility>

#include "host/scene_file.h"
#include "host/stream_format.h"

using namespace stream_format;

namespace {

void PutLE(std::vector<uint8_t>& out, size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out[at + i] = uint8_t(value >> (8 * i));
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
  // Nested headers count as content: a chunk at 8 holding one child with 5 bytes ends at 29, so
  // its length is 29 - 8 - 8 = 13.
  const size_t length = bytes_.size() - chunk.headerAt - kChunkHeaderSize;
  if (length > UINT32_MAX) ok_ = false;
  PutLE(bytes_, chunk.headerAt + 2, chunk.hasChildren ? kContainerFlag : 0, 2);
  PutLE(bytes_, chunk.headerAt + 4, uint32_t(length), 4);
}

MemoryLoad::MemoryLoad(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  Start(bytes_.size());
}

bool MemoryLoad::Fetch(size_t at, void* out, size_t count) {
  // An empty vector may have a null data(), which memcpy must not get even for zero bytes.
  if (count > 0) std::memcpy(out, bytes_.data() + at, count);
  return true;
}
