#include "controller/key_image.h"
#include "controller/matrix_key_control.h"

namespace {

enum ChunkId : uint16_t {
  kPreviousValueChunk = 0x0001,
  kCachedValueChunk = 0x0002,
  kCacheValidityChunk = 0x0003,
  kKeyChunk = 0x0004,
};

void WriteChunk(ISave* stream, uint16_t id, const uint8_t* bytes, uint32_t count) {
  uint32_t written = 0;
  stream->BeginChunk(id);
  stream->Write(bytes, count, &written);
  stream->EndChunk();
}

}  // namespace

IOResult MatrixKeyControl::Save(ISave* stream) {
  uint8_t image[kKeyImageSize];
  EncodeMatrix(previousValue, image);
  WriteChunk(stream, kPreviousValueChunk, image, kMatrixImageSize);
  EncodeMatrix(cachedValue, image);
  WriteChunk(stream, kCachedValueChunk, image, kMatrixImageSize);
  EncodeInterval(cacheValidity, image);
  WriteChunk(stream, kCacheValidityChunk, image, kIntervalImageSize);
  for (int i = 0; i < keys.Count(); ++i) {
    EncodeKey(keys[i], i == keys.Count() - 1, image);
    WriteChunk(stream, kKeyChunk, image, kKeyImageSize);
  }
  return IO_OK;
}

// Reads the chunks in any order, skipping unknown ones. Only whole images are taken: a read
// that fails leaves the field (or the key) out. The segments are rebuilt from the keys read,
// also when the stream turns out to be broken, so that what was loaded evaluates correctly.
IOResult MatrixKeyControl::Load(ILoad* stream) {
  IOResult result = IO_OK;
  IOResult opened;
  while ((opened = stream->OpenChunk()) == IO_OK) {
    uint8_t image[kKeyImageSize];
    uint32_t read = 0;
    switch (stream->CurChunkID()) {
      case kPreviousValueChunk:
        result = stream->Read(image, kMatrixImageSize, &read);
        if (result == IO_OK) previousValue = DecodeMatrix(image);
        break;
      case kCachedValueChunk:
        result = stream->Read(image, kMatrixImageSize, &read);
        if (result == IO_OK) cachedValue = DecodeMatrix(image);
        break;
      case kCacheValidityChunk:
        result = stream->Read(image, kIntervalImageSize, &read);
        if (result == IO_OK) cacheValidity = DecodeInterval(image);
        break;
      case kKeyChunk:
        result = stream->Read(image, kKeyImageSize, &read);
        if (result == IO_OK) {
          const MatrixKey key = DecodeKey(image);
          // After the keys already at its time: a save of two keys at one time then loads
          // back in the order it was written, and evaluates the same.
          if (!InsertKeyAt(FirstKeyAfter(key.time), key)) result = IO_ERROR;  // no memory
        }
        break;
      default:
        break;
    }
    const IOResult closed = stream->CloseChunk();
    if (result == IO_OK) result = closed;
    if (result != IO_OK) break;
  }
  if (result == IO_OK && opened != IO_END) result = opened;
  RecomputeAllSegments();
  return result;
}
