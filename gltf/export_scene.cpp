#include "gltf/export_scene.h"

#include <algorithm>
#include <cstdio>

#include "gltf/export_times.h"

namespace gltf_export {
namespace {

// More samples than this make files nobody can play; a coarser step is what was meant.
constexpr int64_t kMaxSamples = 1000000;

// T0:T1 with T0 <= T1, in the unit asked for (ticks, or frames).
bool ParseRange(const std::string& text, int64_t& start, int64_t& end) {
  long long a = 0, b = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%lld:%lld%c", &a, &b, &extra) != 2 || b < a || a < INT32_MIN ||
      b > INT32_MAX)
    return false;
  start = a;
  end = b;
  return true;
}

// The range in ticks, from the range and step (frames when asked) or the keys and a frame.
bool ResolveRange(const ExportSettings& settings, int ticksPerFrame,
                  const std::vector<int64_t>& keys, ExportSummary& range, int64_t& step,
                  std::string& error) {
  const int64_t unit = settings.frames ? ticksPerFrame : 1;
  if (!settings.range.empty()) {
    if (!ParseRange(settings.range, range.start, range.end) || range.start * unit < INT32_MIN ||
        range.end * unit > INT32_MAX) {
      error = std::string(settings.names.range) + ": expected T0:T1 in " +
              (settings.frames ? "frames" : "ticks") +
              " with T0 <= T1 within 32-bit ticks, got \"" + settings.range + "\"";
      return false;
    }
    range.start *= unit;
    range.end *= unit;
  } else if (!keys.empty()) {
    range.start = keys.front();
    range.end = keys.back();
  }
  step = settings.step > 0 ? settings.step * unit : ticksPerFrame;
  if (range.start < 0 && settings.shiftToZero) range.shift = range.start;
  if (range.start < 0 && !settings.shiftToZero) {
    error = "glTF times cannot be negative, and the range starts at " +
            std::to_string(range.start) + " ticks: give " + settings.names.shiftToZero +
            " to start the animation at 0, or " + settings.names.range + " with T0 >= 0";
    return false;
  }
  return true;
}

std::vector<int64_t> KeyTimes(const std::vector<const LiveScene::Node*>& nodes) {
  std::vector<int64_t> times;
  for (const LiveScene::Node* node : nodes)
    for (int k = 0; k < node->controller->KeyCount(); ++k)
      times.push_back(node->controller->KeyTimeAt(k));
  std::sort(times.begin(), times.end());
  return times;
}

}  // namespace

bool BuildExport(const LiveScene& scene, const ExportSettings& settings, GltfDocument& document,
                 ExportSummary& summary, std::string& error) {
  std::vector<const LiveScene::Node*> nodes;
  if (!scene.FindNodes(settings.nodes, nodes, error)) return false;
  const std::vector<int64_t> keys = KeyTimes(nodes);
  int64_t step = 1;
  if (!ResolveRange(settings, scene.TicksPerFrame(), keys, summary, step, error)) return false;
  if ((summary.end - summary.start) / step + 1 + int64_t(keys.size()) > kMaxSamples) {
    error = "more than " + std::to_string(kMaxSamples) + " samples: give a larger " +
            settings.names.step + " or a shorter " + settings.names.range;
    return false;
  }
  const std::vector<int64_t> times = SampleTimes(summary.start, summary.end, step, keys);
  std::vector<int64_t> fileTimes = times;
  for (int64_t& t : fileTimes) t -= summary.shift;
  if (const size_t i = FirstIndistinctTime(fileTimes); i > 0) {
    error = "times " + std::to_string(times[i - 1]) + " and " + std::to_string(times[i]) +
            " ticks are the same glTF time in float seconds";
    return false;
  }
  document.ticksPerFrame = scene.TicksPerFrame();
  document.animation = settings.animation;
  if (!SampleNodes(nodes, times, settings.up, settings.flat, document, summary.strays, error,
                   settings.jobs))
    return false;
  for (size_t i = 0; i < times.size(); ++i) document.seconds[i] = GltfSeconds(fileTimes[i]);
  summary.nodes = nodes.size();
  summary.samples = times.size();
  return true;
}

}  // namespace gltf_export
