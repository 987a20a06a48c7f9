#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gltf_export {

// Every `step` ticks from `start` to `end`, both ends included, and every key time between
// them, each once and in order: so every key is reproduced at its own time. step > 0,
// start <= end.
std::vector<int64_t> SampleTimes(int64_t start, int64_t end, int64_t step,
                                 const std::vector<int64_t>& keyTimes);

// glTF time in seconds, as the file stores it (a float): ticks / 4800.
float GltfSeconds(int64_t ticks);

// The index of the first sample whose glTF time does not come after the previous one's
// (float seconds cannot tell them apart), or 0 when every time increases.
size_t FirstIndistinctTime(const std::vector<int64_t>& ticks);

}  // namespace gltf_export
