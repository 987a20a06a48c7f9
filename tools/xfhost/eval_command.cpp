/*
 * Evaluates the transforms of chosen nodes at chosen times and streams them to a file or standard
 * output in one of four formats. The parsed options become an EvalRequest: nodes first, then
 * times, since the default times come from the chosen nodes' keys. The times and the number of
 * values are checked before any output is opened, so a refused request leaves an existing file
 * alone. Times stay in the unit asked for, ticks or frames, until each value is evaluated.
 */
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "scene/scene_io.h"
#include "tools/xfhost/commands.h"
#include "tools/xfhost/eval_values.h"
#include "tools/xfhost/module_session.h"
#include "tools/xfhost/not_finite.h"
#include "tools/xfhost/out_of_memory.h"
#include "tools/xfhost/output_file.h"
#include "tools/xfhost/own_input.h"

namespace {

// With the values written as they are made, memory no longer bounds the work; the bound stays
// to catch a request far beyond what was meant (every 32-bit tick of one node is 4.3 billion
// values, hundreds of gigabytes of text). A hundred million values take minutes and tens of
// gigabytes of text: a crowd of 200 nodes over 480,001 ticks fits.
constexpr int64_t kDefaultMaxValues = 100000000;

struct EvalOptions {
  std::string scene;
  std::string modulePath;
  std::vector<std::string> nodes;
  // In frames with --frames, otherwise in ticks, like the numbers in `range`.
  std::vector<int64_t> at;
  std::string range;
  bool frames = false;
  std::string format = "text";
  CLI::Option* formatOption = nullptr;  // to tell a format asked for from the default
  int jobs = 1;
  std::string output;
  bool force = false;
  int64_t maxValues = kDefaultMaxValues;
};

// One whole integer, and nothing else.
bool ParseInteger(std::string_view text, int64_t& value) {
  // from_chars stops at the first character it cannot use, so the end pointer is what rejects
  // "12x". A leading space or plus sign and a number too large for 64 bits fail as well.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

bool ParseRange(const std::string& text, TimeRange& range, std::string& error) {
  const size_t first = text.find(':');
  // Stays npos when there is no first colon, so the search never starts from a wrapped position.
  const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  const std::string_view all(text);
  // For "0:4800:160" the colons are at 1 and 6, so the end is the 4 characters from 2. Without a
  // second colon `range.step` keeps the value it came with. A third colon lands in the step's text
  // and fails there. On failure some fields may already be set, so the caller must not use the
  // range.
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
  // unique drops only neighbouring repeats, so the sort has to come first. Times 0, 10, 20 joined
  // with 10 and 5 become 0, 5, 10, 20.
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

// Every frame of the key range of the chosen nodes together.
TimeRange DefaultRange(const std::vector<const LiveScene::Node*>& nodes, bool frames, int tpf) {
  // Start the wrong way round, so that `first > last` still holds afterwards if no chosen node has
  // keys.
  int64_t first = INT64_MAX, last = INT64_MIN;
  for (const LiveScene::Node* node : nodes) {
    const Interval keys = LiveScene::KeyRange(*node->controller);
    if (keys.Empty()) continue;
    first = std::min<int64_t>(first, keys.Start());
    last = std::max<int64_t>(last, keys.End());
  }
  TimeRange range;
  int64_t firstFrame = 0, lastFrame = 0;
  // The test for no keys must come first: it keeps the 64-bit starting values from being narrowed
  // to TimeValue. Without keys, or without a frame among them, the result is a default TimeRange.
  if (first > last || !LiveScene::FramesWithin(Interval(TimeValue(first), TimeValue(last)), tpf,
                                               firstFrame, lastFrame))
    return range;
  // Frames 1 to 6 at 160 ticks per frame become 1 to 6 in steps of 1 with --frames, and 160 to 960
  // in steps of 160 without.
  range.start = frames ? firstFrame : firstFrame * tpf;
  range.end = frames ? lastFrame : lastFrame * tpf;
  range.step = frames ? 1 : tpf;
  return range;
}

// The times asked for; false with `error` when --range is malformed.
bool RequestedTimes(const EvalOptions& options, const std::vector<const LiveScene::Node*>& nodes,
                    int ticksPerFrame, TimeRange& times, std::string& error) {
  if (!options.range.empty() && !ParseRange(options.range, times, error)) return false;
  // Four cases: neither option gives the default range, --range alone stays a range, --at alone is
  // taken as typed with its order and repeats, and both together become one sorted list. `times`
  // already holds the parsed range when Union reads it.
  if (options.range.empty() && options.at.empty())
    times = DefaultRange(nodes, options.frames, ticksPerFrame);
  else if (!options.at.empty())
    times.list = options.range.empty() ? options.at : Union(times, options.at);
  return true;
}

// A range runs from its first time to its last, so checking those two checks it whole.
bool TimesWithinTicks(const TimeRange& times, bool frames, int tpf) {
  // A list can be in any order, so all of it is checked.
  std::vector<int64_t> checked = times.list;
  // The count is unsigned, so an empty range must be kept out before 1 is taken from it.
  if (checked.empty() && times.Count() > 0) checked = {times.start, times.At(times.Count() - 1)};
  for (int64_t value : checked) {
    TimeValue t;
    // This check has to cover the whole request, because MakeChunk ignores the result of ToTicks
    // and would evaluate a time out of range at tick 0. At 160 ticks per frame the last frame
    // accepted is 13421772.
    if (ToTicks(value, frames, tpf, t)) continue;
    if (frames)
      std::fprintf(stderr,
                   "xfhost eval: frame %lld is outside the frames of 32-bit ticks at %d ticks "
                   "per frame (%lld to %lld)\n",
                   (long long)value, tpf, (long long)(INT32_MIN / tpf),
                   (long long)(INT32_MAX / tpf));
    else
      std::fprintf(stderr, "xfhost eval: time %lld is outside the 32-bit tick range\n",
                   (long long)value);
    return false;
  }
  return true;
}

EvalFormat FormatOf(const EvalOptions& options) {
  // A format given on the command line beats the file name: --format text with an output of a.npy
  // writes text.
  const bool asked = options.formatOption && options.formatOption->count() > 0;
  if (!asked && LowerExtension(options.output) == ".npy") return EvalFormat::kNpy;
  return options.format == "csv"    ? EvalFormat::kCsv
         : options.format == "json" ? EvalFormat::kJson
         : options.format == "npy"  ? EvalFormat::kNpy
                                    : EvalFormat::kText;
}

// Writes the values as they are made; a stop gives up the file, and the held signal then ends
// the program with the old file in place.
int WriteValues(const EvalOptions& options, const EvalRequest& request) {
  const std::string path = options.output.empty() ? "-" : options.output;
  std::string error;
  StreamedOutput out;
  if (!out.Open(path, error)) {
    std::fprintf(stderr, "xfhost eval: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  NotFiniteTally notFinite;
  // Only a stop discards the output here. Any other failed write goes on to Finish, whose result
  // and message then decide.
  if (!WriteEvalValues(request, out, notFinite) && out.Stopped()) {
    out.Discard();
    return kWriteFailureStatus;
  }
  if (!out.Finish(error)) {
    std::fprintf(stderr, "xfhost eval: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  // Reached only once the output is finished, so a failed run gives its error without this
  // warning.
  WarnNotFinite("eval", notFinite.count, notFinite.first);
  return 0;
}

int RunEval(const EvalOptions& options) {
  // Comes before the scene is loaded, so a refusal costs no loading time.
  if (RefusesOwnInput("eval", options.scene, options.output, options.force)) return 2;
  const auto loaded = LoadSceneForCommand("eval", options.modulePath, options.scene, options.jobs);
  if (!loaded) return 2;
  const LiveScene& scene = loaded->scene;
  std::string error;
  EvalRequest request;
  if (!scene.FindNodes(options.nodes, request.nodes, error)) {
    std::fprintf(stderr, "xfhost eval: %s: %s\n", options.scene.c_str(), error.c_str());
    return 2;
  }
  if (!RequestedTimes(options, request.nodes, scene.TicksPerFrame(), request.times, error)) {
    std::fprintf(stderr, "xfhost eval: %s\n", error.c_str());
    return 2;
  }
  if (!TimesWithinTicks(request.times, options.frames, scene.TicksPerFrame())) return 2;
  // Counts matrices, not numbers: 3 nodes at 40 million times are 120 million values, above the
  // default limit. A count equal to the limit passes.
  const uint64_t values = request.nodes.size() * request.times.Count();
  if (values > uint64_t(options.maxValues)) {
    std::fprintf(stderr,
                 "xfhost eval: more than %lld values (%zu nodes at %llu times): give a larger "
                 "STEP or a shorter --range, or --max-samples N for more\n",
                 (long long)options.maxValues, request.nodes.size(),
                 (unsigned long long)request.times.Count());
    return 2;
  }
  request.ticksPerFrame = scene.TicksPerFrame();
  // The counts must be final here, since the npy header states them ahead of the first value and
  // the JSON footer depends on whether there were any.
  request.shape = {FormatOf(options), request.nodes.size(), request.times.Count(), options.frames};
  request.jobs = options.jobs;
  NowDoing("evaluating");
  return WriteValues(options, request);
}

}  // namespace

void RegisterEvalCommand(CLI::App& app, int& status) {
  // Static, as the parser writes into it and the callback reads it after this function returns.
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
  // Kept so that FormatOf can ask whether the option was given; the string alone cannot tell a
  // typed "text" from the default.
  options.formatOption =
      command
          ->add_option("--format", options.format,
                       "Output format; npy (NumPy's array file, float32 of shape (nodes, times, "
                       "4, 3)) is also chosen by an output file name ending in .npy")
          ->check(CLI::IsMember({"text", "csv", "json", "npy"}))
          ->capture_default_str();
  command->add_option("-o,--output", options.output,
                      "Write to this file (atomically, as the values are made) instead of "
                      "standard output");
  AddForceOption(*command, options.force);
  // The check for a positive number also keeps the limit's conversion to unsigned in RunEval from
  // turning a negative into a huge one.
  command
      ->add_option("--max-samples", options.maxValues,
                   "The most values to make (nodes times times); more are refused")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  command
      ->add_option("--jobs", options.jobs,
                   "Threads to load and evaluate on (0: one per core); the output is the same "
                   "for any number")
      ->check(CLI::Range(0, 1024))
      ->capture_default_str();
  AddModuleOption(*command, options.modulePath);
  command->callback([&status] { status = RunCommand("eval", [] { return RunEval(options); }); });
}
