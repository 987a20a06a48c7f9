#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node_jobs.h"
#include "scene/scene_io.h"
#include "scene/scene_json.h"
#include "tools/xfhost/commands.h"
#include "tools/xfhost/module_session.h"
#include "tools/xfhost/not_finite.h"
#include "tools/xfhost/out_of_memory.h"
#include "tools/xfhost/output_file.h"
#include "tools/xfhost/own_input.h"
#include "tools/xfhost/progress.h"

namespace {

// The whole output is made in memory before it is written: a million values are 100 to 250 MB
// of text, more than anyone reads, and as many as `export` samples at most.
constexpr int64_t kDefaultMaxValues = 1000000;

struct EvalOptions {
  std::string scene;
  std::string modulePath;
  std::vector<std::string> nodes;
  std::vector<int64_t> at;
  std::string range;
  bool frames = false;
  std::string format = "text";
  int jobs = 1;
  std::string output;
  bool force = false;
  int64_t maxValues = kDefaultMaxValues;
};

// The times to evaluate, in the unit the person asked for (ticks, or frames).
struct TimeRange {
  int64_t start = 0, end = -1, step = 1;
  std::vector<int64_t> list;
  uint64_t Count() const {
    return list.empty() ? (end < start ? 0 : uint64_t((end - start) / step) + 1) : list.size();
  }
  int64_t At(uint64_t i) const { return list.empty() ? start + int64_t(i) * step : list[i]; }
};

// One whole integer, and nothing else.
bool ParseInteger(std::string_view text, int64_t& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

bool ParseRange(const std::string& text, TimeRange& range, std::string& error) {
  const size_t first = text.find(':');
  const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  const std::string_view all(text);
  const bool parsed =
      first != std::string::npos && ParseInteger(all.substr(0, first), range.start) &&
      ParseInteger(all.substr(first + 1,
                              second == std::string::npos ? std::string::npos : second - first - 1),
                   range.end) &&
      (second == std::string::npos || ParseInteger(all.substr(second + 1), range.step));
  if (!parsed || range.end < range.start || range.step <= 0) {
    error =
        "--range: expected T0:T1 or T0:T1:STEP with T0 <= T1 and STEP > 0, got \"" + text + "\"";
    return false;
  }
  return true;
}

// The range's times and the --at times together, ascending, each once.
std::vector<int64_t> Union(const TimeRange& range, const std::vector<int64_t>& at) {
  std::vector<int64_t> all = at;
  for (uint64_t i = 0; i < range.Count(); ++i) all.push_back(range.At(i));
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

bool ToTicks(int64_t value, bool frames, int ticksPerFrame, TimeValue& t) {
  const int64_t ticks = frames ? value * ticksPerFrame : value;
  if (ticks < INT32_MIN || ticks > INT32_MAX) return false;
  t = TimeValue(ticks);
  return true;
}

// Every frame of the key range of the chosen nodes together.
TimeRange DefaultRange(const std::vector<const LiveScene::Node*>& nodes, bool frames, int tpf) {
  int64_t first = INT64_MAX, last = INT64_MIN;
  for (const LiveScene::Node* node : nodes) {
    const Interval keys = LiveScene::KeyRange(*node->controller);
    if (keys.Empty()) continue;
    first = std::min<int64_t>(first, keys.Start());
    last = std::max<int64_t>(last, keys.End());
  }
  TimeRange range;
  int64_t firstFrame = 0, lastFrame = 0;
  if (first > last || !LiveScene::FramesWithin(Interval(TimeValue(first), TimeValue(last)), tpf,
                                               firstFrame, lastFrame))
    return range;
  range.start = frames ? firstFrame : firstFrame * tpf;
  range.end = frames ? lastFrame : lastFrame * tpf;
  range.step = frames ? 1 : tpf;
  return range;
}

// RFC 4180: a field with a separator, a quote or a line break is quoted, quotes doubled.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// JSON has no NaN or infinity: such an element is written as null.
std::string JsonNumber(float value) {
  return std::isfinite(value) ? FloatText(value) : "null";
}

// One value as a line of text or csv, or as a JSON object (without a separator). Csv and JSON
// always name the node, so that scripts read one form whatever the number of nodes; text names
// it only when there are several (`node` is null otherwise).
void AppendValue(const std::string& format, const std::string& name, const std::string* node,
                 const char* timeField, int64_t time, const Matrix3& m, std::string& line) {
  if (format == "json") {
    line += "  {\"node\": " + nlohmann::json(name).dump() + ", \"" + timeField +
            "\": " + std::to_string(time) + ", \"matrix\": [";
    for (int r = 0; r < 4; ++r) {
      line += r ? ", [" : "[";
      for (int c = 0; c < 3; ++c) line += (c ? ", " : "") + JsonNumber(m.m[r][c]);
      line += "]";
    }
    line += "]}";
  } else {
    const char* separator = format == "csv" ? "," : " ";
    if (format == "csv")
      line += CsvField(name) + separator;
    else if (node)
      line += *node + separator;
    line += std::to_string(time);
    for (int k = 0; k < 12; ++k) line += separator + FloatText(m.m[k / 3][k % 3]);
    line += "\n";
  }
}

// The count over all nodes, and the first in the order of the output.
void WarnEvalNotFinite(const std::vector<const LiveScene::Node*>& nodes,
                       const std::vector<uint64_t>& counts, const std::vector<int64_t>& firsts,
                       bool frames) {
  long long total = 0;
  std::string where;
  for (size_t n = 0; n < nodes.size(); ++n) {
    if (counts[n] > 0 && total == 0)
      where = (frames ? "frame " : "time ") + std::to_string(firsts[n]) + " of node " +
              nlohmann::json(nodes[n]->name).dump();
    total += (long long)counts[n];
  }
  WarnNotFinite("eval", total, where);
}

int RunEval(const EvalOptions& options) {
  if (RefusesOwnInput("eval", options.scene, options.output, options.force)) return 2;
  const auto loaded = LoadSceneForCommand("eval", options.modulePath, options.scene, options.jobs);
  if (!loaded) return 2;
  const LiveScene& scene = loaded->scene;
  std::string error;
  std::vector<const LiveScene::Node*> chosen;
  if (!scene.FindNodes(options.nodes, chosen, error)) {
    std::fprintf(stderr, "xfhost eval: %s: %s\n", options.scene.c_str(), error.c_str());
    return 2;
  }
  TimeRange times;
  if (!options.range.empty() && !ParseRange(options.range, times, error)) {
    std::fprintf(stderr, "xfhost eval: %s\n", error.c_str());
    return 2;
  }
  if (options.range.empty() && options.at.empty())
    times = DefaultRange(chosen, options.frames, scene.TicksPerFrame());
  else if (!options.at.empty())
    times.list = options.range.empty() ? options.at : Union(times, options.at);
  // A range runs from its first time to its last, so checking those two checks it whole.
  std::vector<int64_t> checked = times.list;
  if (checked.empty() && times.Count() > 0) checked = {times.start, times.At(times.Count() - 1)};
  for (int64_t value : checked) {
    TimeValue t;
    if (!ToTicks(value, options.frames, scene.TicksPerFrame(), t)) {
      const int tpf = scene.TicksPerFrame();
      if (options.frames)
        std::fprintf(stderr,
                     "xfhost eval: frame %lld is outside the frames of 32-bit ticks at %d ticks "
                     "per frame (%lld to %lld)\n",
                     (long long)value, tpf, (long long)(INT32_MIN / tpf),
                     (long long)(INT32_MAX / tpf));
      else
        std::fprintf(stderr, "xfhost eval: time %lld is outside the 32-bit tick range\n",
                     (long long)value);
      return 2;
    }
  }
  const uint64_t values = chosen.size() * times.Count();
  if (values > uint64_t(options.maxValues)) {
    std::fprintf(stderr,
                 "xfhost eval: more than %lld values (%zu nodes at %llu times): give a larger "
                 "STEP or a shorter --range, or --max-samples N for more\n",
                 (long long)options.maxValues, chosen.size(), (unsigned long long)times.Count());
    return 2;
  }

  NowDoing("evaluating");
  std::string out;
  if (options.format == "csv") {
    out = options.frames ? "node,frame" : "node,time";
    for (int k = 0; k < 12; ++k) out += ",m" + std::to_string(k / 3) + std::to_string(k % 3);
    out += "\n";
  }
  if (options.format == "json") out = "[\n";
  // Each node's values are made on one thread and printed in the nodes' order.
  std::vector<std::string> texts(chosen.size());
  std::vector<uint64_t> notFinite(chosen.size(), 0);
  std::vector<int64_t> firstNotFinite(chosen.size(), 0);
  Progress progress(chosen.size());
  std::mutex progressLock;
  ForEachIndex(chosen.size(), options.jobs, [&](size_t n) {
    const bool json = options.format == "json";
    std::string& text = texts[n];
    for (uint64_t i = 0; i < times.Count(); ++i) {
      TimeValue t = 0;
      ToTicks(times.At(i), options.frames, scene.TicksPerFrame(), t);
      const Matrix3 m = LiveScene::Evaluate(*chosen[n]->controller, t);
      if (IsNotFinite(m) && notFinite[n]++ == 0) firstNotFinite[n] = times.At(i);
      if (json && i > 0) text += ",\n";
      AppendValue(options.format, chosen[n]->name, chosen.size() > 1 ? &chosen[n]->name : nullptr,
                  options.frames ? "frame" : "time", times.At(i), m, text);
    }
    const std::lock_guard<std::mutex> hold(progressLock);
    progress.Step();
  });
  bool first = true;
  for (const std::string& text : texts) {
    if (text.empty()) continue;
    if (options.format == "json" && !first) out += ",\n";
    out += text;
    first = false;
  }
  if (options.format == "json") out += first ? "]\n" : "\n]\n";
  if (options.output.empty())
    NowDoing("writing standard output");
  else
    NowDoing("writing", &options.output);
  if (!WriteOutput(options.output.empty() ? "-" : options.output, out, error)) {
    std::fprintf(stderr, "xfhost eval: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  WarnEvalNotFinite(chosen, notFinite, firstNotFinite, options.frames);
  return 0;
}

}  // namespace

void RegisterEvalCommand(CLI::App& app, int& status) {
  static EvalOptions options;
  auto* command = app.add_subcommand(
      "eval",
      "Print each node's transform at the requested times: the time, then the 12 "
      "numbers of the matrix (rows 0-2, then the translation)");
  command->add_option("SCENE", options.scene, "Scene JSON file or scene file; - for standard input")
      ->required();
  command->add_option("--node", options.nodes, "Only this node (may be repeated)");
  command->add_option("--at", options.at, "A time to evaluate (may be repeated)");
  command->add_option("--range", options.range, "Times T0:T1:STEP, both ends included");
  command->add_flag("--frames", options.frames, "Times are frames, not ticks");
  command->add_option("--format", options.format, "Output format")
      ->check(CLI::IsMember({"text", "csv", "json"}))
      ->capture_default_str();
  command->add_option("-o,--output", options.output,
                      "Write to this file (atomically) instead of standard output");
  AddForceOption(*command, options.force);
  command
      ->add_option("--max-samples", options.maxValues,
                   "The most values to make (nodes times times); more are refused")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  command
      ->add_option("--jobs", options.jobs,
                   "Threads to spread the nodes over (0: one per core); the output keeps the "
                   "nodes' order")
      ->check(CLI::Range(0, 1024))
      ->capture_default_str();
  AddModuleOption(*command, options.modulePath);
  command->callback([&status] { status = RunCommand("eval", [] { return RunEval(options); }); });
}
