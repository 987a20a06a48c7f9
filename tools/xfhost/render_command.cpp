#include <cstdio>
#include <string>

#include "render/render_scene.h"
#include "scene/scene_io.h"
#include "tools/xfhost/commands.h"
#include "tools/xfhost/module_session.h"
#include "tools/xfhost/output_file.h"

namespace {

struct RenderCommandOptions {
  std::string scene;
  std::string range;
  std::string size = "960x720";
  std::string modulePath;
  bool frames = false;
  RenderOptions render;
};

bool ParseRange(const std::string& text, RenderOptions& render) {
  long long a = 0, b = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%lld:%lld%c", &a, &b, &extra) != 2 || b < a || a < INT32_MIN ||
      b > INT32_MAX)
    return false;
  render.hasRange = true;
  render.start = TimeValue(a);
  render.end = TimeValue(b);
  return true;
}

bool ParseSize(const std::string& text, RenderOptions& render) {
  int w = 0, h = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &extra) != 2 || w < 64 || h < 64 || w > 8192 ||
      h > 8192)
    return false;
  render.width = w;
  render.height = h;
  return true;
}

// A range given in frames, in ticks; false when it leaves the 32-bit ticks.
bool InTicks(RenderCommandOptions& options, int ticksPerFrame, std::string& error) {
  if (!options.frames || !options.render.hasRange) return true;
  const int64_t start = int64_t(options.render.start) * ticksPerFrame;
  const int64_t end = int64_t(options.render.end) * ticksPerFrame;
  if (start < INT32_MIN || end > INT32_MAX) {
    error = "--range: frames " + options.range + " at " + std::to_string(ticksPerFrame) +
            " ticks per frame are outside the 32-bit ticks";
    return false;
  }
  options.render.start = TimeValue(start);
  options.render.end = TimeValue(end);
  return true;
}

int RunRender(RenderCommandOptions& options) {
  if (!options.range.empty() && !ParseRange(options.range, options.render)) {
    std::fprintf(stderr, "xfhost render: --range: expected T0:T1 in %s with T0 <= T1, got \"%s\"\n",
                 options.frames ? "frames" : "ticks", options.range.c_str());
    return 2;
  }
  if (!ParseSize(options.size, options.render)) {
    std::fprintf(stderr,
                 "xfhost render: --size: expected WxH from 64x64 to 8192x8192, got \"%s\"\n",
                 options.size.c_str());
    return 2;
  }
  auto module = OpenModule(options.modulePath, "render");
  if (!module) return 2;
  LiveScene scene(*module);
  std::string error;
  std::vector<uint8_t> bytes;
  if (!LoadScene(options.scene, scene, error) || !InTicks(options, scene.TicksPerFrame(), error) ||
      !RenderScene(scene, options.render, bytes, error)) {
    std::fprintf(stderr, "xfhost render: %s\n", error.c_str());
    return 2;
  }
  if (!WriteOutput(options.render.output, bytes, error)) {
    std::fprintf(stderr, "xfhost render: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  return 0;
}

}  // namespace

void RegisterRenderCommand(CLI::App& app, int& status) {
  static RenderCommandOptions options;
  auto* command = app.add_subcommand(
      "render",
      "Draw the motion: a cube with its axes along the path, keys emphasised, and "
      "each node's track view strip");
  command->add_option("SCENE", options.scene, "Scene JSON file or scene file; - for standard input")
      ->required();
  command->add_option("-o,--output", options.render.output, "Picture to write (.png or .svg)")
      ->required();
  command->add_option("--node", options.render.nodes, "Only this node (may be repeated)");
  command->add_option("--range", options.range,
                      "Times T0:T1 in ticks, or frames with --frames (default: the key range)");
  command->add_flag("--frames", options.frames, "--range counts frames, not ticks");
  command->add_option("--view", options.render.view, "Direction of view")
      ->check(CLI::IsMember({"iso", "top", "front", "side"}))
      ->capture_default_str();
  command->add_option("--size", options.size, "Picture size WxH in pixels")->capture_default_str();
  AddModuleOption(*command, options.modulePath);
  command->callback([&status] { status = RunRender(options); });
}
