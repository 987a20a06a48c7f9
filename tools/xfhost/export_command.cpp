#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gltf/export_sampling.h"
#include "gltf/export_times.h"
#include "scene/counted.h"
#include "scene/scene_io.h"
#include "tools/xfhost/commands.h"
#include "tools/xfhost/module_session.h"
#include "tools/xfhost/output_file.h"

namespace {

struct ExportOptions {
  std::string scene;
  std::string output;
  std::vector<std::string> nodes;
  std::string range;
  int64_t step = 0;  // 0: the scene's ticks per frame
  std::string up = "z";
  bool flat = false;
  bool strict = false;
  bool frames = false;
  bool shiftToZero = false;
  int jobs = 1;
  std::string modulePath;
};

// More samples than this make files nobody can play; a coarser step is what was meant.
constexpr int64_t kMaxSamples = 1000000;

int Fail(const std::string& message) {
  std::fprintf(stderr, "xfhost export: %s\n", message.c_str());
  return 2;
}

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

struct SampleRange {
  int64_t start = 0, end = 0, step = 1;
  int64_t shift = 0;  // subtracted from every time in the file
};

// The range in ticks, from --range and --step (frames with --frames) or the keys and a frame.
bool ResolveRange(const ExportOptions& options, int ticksPerFrame, const std::vector<int64_t>& keys,
                  SampleRange& range, std::string& error) {
  const int64_t unit = options.frames ? ticksPerFrame : 1;
  const char* unitName = options.frames ? "frames" : "ticks";
  if (!options.range.empty()) {
    if (!ParseRange(options.range, range.start, range.end) || range.start * unit < INT32_MIN ||
        range.end * unit > INT32_MAX) {
      error = std::string("--range: expected T0:T1 in ") + unitName +
              " with T0 <= T1 within 32-bit ticks, got \"" + options.range + "\"";
      return false;
    }
    range.start *= unit;
    range.end *= unit;
  } else if (!keys.empty()) {
    range.start = keys.front();
    range.end = keys.back();
  }
  range.step = options.step > 0 ? options.step * unit : ticksPerFrame;
  if (range.start < 0 && options.shiftToZero) range.shift = range.start;
  if (range.start < 0 && !options.shiftToZero) {
    error = "glTF times cannot be negative, and the range starts at " +
            std::to_string(range.start) +
            " ticks: give --shift-to-zero to start the animation at 0, or --range with T0 >= 0";
    return false;
  }
  return true;
}

bool ChooseNodes(const LiveScene& scene, const std::vector<std::string>& names,
                 std::vector<const LiveScene::Node*>& chosen, std::string& missing) {
  for (const LiveScene::Node& node : scene.Nodes())
    if (names.empty() || std::find(names.begin(), names.end(), node.name) != names.end())
      chosen.push_back(&node);
  for (const std::string& name : names) {
    if (std::none_of(chosen.begin(), chosen.end(), [&](auto* n) { return n->name == name; })) {
      missing = name;
      return false;
    }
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

void ReportStrays(const std::vector<FlatStray>& strays, bool strict) {
  for (const FlatStray& s : strays)
    std::fprintf(stderr,
                 "xfhost export: %s: node \"%s\": the one-node form strays from the motion by "
                 "%.6g at %lld ticks (%.6g s); the default two-node form is exact\n",
                 strict ? "error" : "warning", s.node.c_str(), s.residual, (long long)s.time,
                 double(s.time) / 4800.0);
}

int RunExport(const ExportOptions& options) {
  const std::string extension = LowerExtension(options.output);
  if (extension != ".gltf" && extension != ".glb")
    return Fail(options.output + ": expected a file name ending in .gltf or .glb");
  auto module = OpenModule(options.modulePath, "export");
  if (!module) return 2;
  LiveScene scene(*module);
  std::string error;
  if (!LoadScene(options.scene, scene, error)) return Fail(error);
  std::vector<const LiveScene::Node*> nodes;
  if (!ChooseNodes(scene, options.nodes, nodes, error))
    return Fail(options.scene + ": no node named \"" + error + "\"");
  const std::vector<int64_t> keys = KeyTimes(nodes);
  SampleRange range;
  if (!ResolveRange(options, scene.TicksPerFrame(), keys, range, error)) return Fail(error);
  const int64_t start = range.start, end = range.end;
  if ((end - start) / range.step + 1 + int64_t(keys.size()) > kMaxSamples)
    return Fail("more than " + std::to_string(kMaxSamples) +
                " samples: give a larger --step or a shorter --range");
  const std::vector<int64_t> times = gltf_export::SampleTimes(start, end, range.step, keys);
  std::vector<int64_t> fileTimes = times;
  for (int64_t& t : fileTimes) t -= range.shift;
  if (const size_t i = gltf_export::FirstIndistinctTime(fileTimes); i > 0)
    return Fail("times " + std::to_string(times[i - 1]) + " and " + std::to_string(times[i]) +
                " ticks are the same glTF time in float seconds");

  gltf_export::GltfDocument document;
  document.ticksPerFrame = scene.TicksPerFrame();
  document.animation =
      options.scene == "-" ? "scene" : std::filesystem::path(options.scene).stem().string();
  std::vector<FlatStray> strays;
  const auto up = options.up == "y" ? gltf_export::UpAxis::kY : gltf_export::UpAxis::kZ;
  if (!SampleNodes(nodes, times, up, options.flat, document, strays, error, options.jobs))
    return Fail(error);
  for (size_t i = 0; i < times.size(); ++i)
    document.seconds[i] = gltf_export::GltfSeconds(fileTimes[i]);
  ReportStrays(strays, options.strict);
  for (const std::string& note : document.notes)
    std::fprintf(stderr, "xfhost export: note: %s\n", note.c_str());
  if (options.strict && !strays.empty()) return 2;
  std::vector<uint8_t> bytes;
  if (!gltf_export::GltfBytes(document, options.output, extension == ".glb", bytes, error)) {
    std::fprintf(stderr, "xfhost export: %s\n", error.c_str());
    return 1;
  }
  if (!WriteOutput(options.output, bytes, error)) {
    std::fprintf(stderr, "xfhost export: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  const std::string shifted =
      range.shift ? ", shifted by " + std::to_string(-range.shift) + " ticks to start at 0" : "";
  std::printf("Wrote %s: %s, %s from %lld to %lld ticks%s\n", options.output.c_str(),
              Counted(nodes.size(), "node").c_str(), Counted(times.size(), "sample").c_str(),
              (long long)start, (long long)end, shifted.c_str());
  return 0;
}

}  // namespace

void RegisterExportCommand(CLI::App& app, int& status) {
  static ExportOptions options;
  auto* command = app.add_subcommand(
      "export",
      "Write the motion to glTF 2.0 (.gltf or .glb): each node as a cube that follows its "
      "matrix, sampled every step and at every key");
  command->add_option("SCENE", options.scene, "Scene JSON file or scene file; - for standard input")
      ->required();
  command->add_option("-o,--output", options.output, "File to write: OUT.gltf or OUT.glb")
      ->required();
  command->add_option("--node", options.nodes, "Only this node (may be repeated)");
  command->add_option("--range", options.range,
                      "Times T0:T1 in ticks (frames with --frames), both included (default: first "
                      "key to last key)");
  command
      ->add_option("--step", options.step,
                   "Ticks (frames with --frames) between samples (default: one frame)")
      ->check(CLI::PositiveNumber);
  command->add_flag("--frames", options.frames, "--range and --step count frames, not ticks");
  command->add_flag("--shift-to-zero", options.shiftToZero,
                    "Start the animation at glTF time 0 when the range starts before tick 0");
  command->add_option("--up", options.up, "The scene's up axis; glTF is Y-up")
      ->check(CLI::IsMember({"z", "y"}))
      ->capture_default_str();
  auto* flat =
      command->add_flag("--flat", options.flat,
                        "One glTF node per scene node (translation, rotation, scale): loses shear");
  command->add_flag("--strict", options.strict, "With --flat: fail where the one-node form strays")
      ->needs(flat);
  command->add_option("--jobs", options.jobs, "Threads to spread the nodes over (0: one per core)")
      ->check(CLI::Range(0, 1024))
      ->capture_default_str();
  AddModuleOption(*command, options.modulePath);
  command->callback([&status] { status = RunExport(options); });
}
