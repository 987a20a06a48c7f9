/*
 * Builds a whole glTF document in memory from a scene and the caller's settings. BuildExport finds
 * the nodes, collects their key times, settles range and step in ticks, and refuses too many
 * samples or indistinct times before any node is sampled. The start, end and shift settled along
 * the way live in the caller's ExportSummary, which the later steps read. ResolveExportRange and
 * ExportKeyTimes lend two of these steps to a streamed export, so both plan alike.
 */
#include "gltf/export_scene.h"

#include <algorithm>

#include "gltf/export_times.h"

namespace gltf_export {
namespace {

// The range in ticks, [first, last] of 32-bit ticks; false when it is reversed or outside.
bool RangeInTicks(const ExportRange& range, int64_t unit, ExportSummary& summary) {
  // Checked before it is scaled, so that scaling cannot overflow.
  if (range.last < range.first || range.first < INT32_MIN || range.last > INT32_MAX) return false;
  // Frames 0:100 at 160 ticks a frame become ticks 0 to 16000.
  summary.start = range.first * unit;
  summary.end = range.last * unit;
  return summary.start >= INT32_MIN && summary.end <= INT32_MAX;
}

// The range in ticks, from the range and step (frames when asked) or the keys and a frame.
bool ResolveRange(const ExportSettings& settings, int ticksPerFrame,
                  const std::vector<int64_t>& keys, ExportSummary& range, int64_t& step,
                  ExportError& error) {
  const int64_t unit = settings.frames ? ticksPerFrame : 1;
  if (settings.range && !RangeInTicks(*settings.range, unit, range)) {
    error = {ExportFailure::kRangeOutsideTicks,
             "the range " + std::to_string(settings.range->first) + ":" +
                 std::to_string(settings.range->last) + " in " +
                 (settings.frames ? "frames" : "ticks") +
                 " ends before it starts or leaves the 32-bit ticks"};
    return false;
  }
  // Sorted keys make front and back the ends. With neither range nor keys, start and end stay as
  // the caller passed them, both 0 in a fresh summary.
  if (!settings.range && !keys.empty()) {
    range.start = keys.front();
    range.end = keys.back();
  }
  // A step longer than all 32-bit ticks samples the ends alone, however long; bounded so, it
  // cannot overflow once scaled or added to a time.
  constexpr int64_t kLongestStep = int64_t(1) << 32;
  // A step of zero or less means one frame, already in ticks. Otherwise 2^32 times a 32-bit unit
  // still fits in 64 bits.
  step = settings.step > 0 ? std::min(settings.step, kLongestStep) * unit : ticksPerFrame;
  // A start of -320 gives a shift of -320, and subtracting it moves that sample to 0. A start at
  // 480 is not shifted.
  if (range.start < 0 && settings.shiftToZero) range.shift = range.start;
  if (range.start < 0 && !settings.shiftToZero) {
    error = {ExportFailure::kNegativeTime,
             "glTF times cannot be negative, and the range starts at " +
                 std::to_string(range.start) + " ticks"};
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
                 ExportSummary& summary, ExportError& error) {
  std::vector<const LiveScene::Node*> nodes;
  if (!scene.FindNodes(settings.nodes, nodes, error.message)) {
    error.kind = ExportFailure::kUnknownNode;
    return false;
  }
  const std::vector<int64_t> keys = KeyTimes(nodes);
  int64_t step = 1;
  if (!ResolveRange(settings, scene.TicksPerFrame(), keys, summary, step, error)) return false;
  // Counted before the list of times is built, with repeated keys included: 0 to 1000 by 160 with
  // 3 keys gives 6 + 1 + 3 = 10.
  if ((summary.end - summary.start) / step + 1 + int64_t(keys.size()) > kMaxSamples) {
    error = {ExportFailure::kTooManySamples,
             "more than " + std::to_string(kMaxSamples) + " samples"};
    return false;
  }
  const std::vector<int64_t> times = SampleTimes(summary.start, summary.end, step, keys);
  std::vector<int64_t> fileTimes = times;
  for (int64_t& t : fileTimes) t -= summary.shift;
  // Set ahead for both failures below, so after success the kind means nothing.
  error.kind = ExportFailure::kUnwritableMotion;
  // Index 0 means no clash, since a clash is named by its later time. The message gives scene
  // ticks, before the shift.
  if (const size_t i = FirstIndistinctTime(fileTimes); i > 0) {
    error.message = "times " + std::to_string(times[i - 1]) + " and " + std::to_string(times[i]) +
                    " ticks are the same glTF time in float seconds";
    return false;
  }
  document.ticksPerFrame = scene.TicksPerFrame();
  document.timeZeroTick = summary.shift;
  document.animation = settings.animation;
  if (!SampleNodes(scene.Module(), nodes, times, settings.up, settings.flat, document,
                   summary.strays, error.message, settings.jobs))
    return false;
  // Nodes were sampled at the scene's own times, and only the file's seconds are shifted. Indexing
  // needs one entry per time to exist already.
  for (size_t i = 0; i < times.size(); ++i) document.seconds[i] = GltfSeconds(fileTimes[i]);
  summary.nodes = nodes.size();
  summary.samples = times.size();
  return true;
}

}  // namespace gltf_export

namespace gltf_export {

bool ResolveExportRange(const ExportSettings& settings, int ticksPerFrame,
                        const std::vector<int64_t>& keys, ExportSummary& range, int64_t& step,
                        ExportError& error) {
  return ResolveRange(settings, ticksPerFrame, keys, range, step, error);
}

std::vector<int64_t> ExportKeyTimes(const std::vector<const LiveScene::Node*>& nodes) {
  return KeyTimes(nodes);
}

}  // namespace gltf_export
