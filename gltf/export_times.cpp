/*
 * Builds the list of sample times for an export, converts ticks to glTF seconds, and finds where
 * that conversion loses the order of the times.
 */
#include "gltf/export_times.h"

#include <algorithm>

namespace gltf_export {

std::vector<int64_t> SampleTimes(int64_t start, int64_t end, int64_t step,
                                 const std::vector<int64_t>& keyTimes) {
  std::vector<int64_t> times;
  for (int64_t t = start; t < end; t += step) times.push_back(t);
  times.push_back(end);
  for (int64_t key : keyTimes)
    if (key > start && key < end) times.push_back(key);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

float GltfSeconds(int64_t ticks) {
  return float(double(ticks) / 4800.0);
}

size_t FirstIndistinctTime(const std::vector<int64_t>& ticks) {
  // Starting at 1 leaves 0 free to mean none; for example, 19660800 and 19660801 ticks both become
  // 4096 s as floats.
  for (size_t i = 1; i < ticks.size(); ++i)
    if (!(GltfSeconds(ticks[i]) > GltfSeconds(ticks[i - 1]))) return i;
  return 0;
}

}  // namespace gltf_export
