#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gltf/gltf_document.h"

namespace gltf_export {

// Where every byte of the file's one buffer lies for an export of `samples` samples, and the
// file's JSON, made before any sample is: what GltfBytes would write for the whole document.
struct BufferPlan {
  uint64_t length = 0;  // of the buffer
  uint64_t timesOffset = 0;
  // For each glTF node, the offsets of its translation, rotation and scale samples; -1: none.
  std::vector<std::array<int64_t, 3>> channels;
  // The bytes that do not depend on the samples (the cube, the zeros between views).
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> fixed;
  // .glb: the JSON chunk's text. .gltf: the whole file but the buffer's base64, which goes at
  // `bufferAt`.
  std::string json;
  size_t bufferAt = 0;
};

// From the document with its first sample alone (`one`) and with two (`two`; the times the
// first and the last): the accessors whose count grows with the samples are the sampled ones.
// False with `error` when the glTF library cannot write the document.
bool PlanBuffer(const GltfDocument& one, const GltfDocument& two, uint64_t samples, bool binary,
                BufferPlan& plan, std::string& error);

}  // namespace gltf_export
