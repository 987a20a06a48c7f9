/*
 * Registers the render subcommand, which draws a scene's motion to a picture file. Command-line
 * parsing fills one static options object, and the callback then runs RunRender through RunCommand
 * and leaves the result in the caller's status. RunRender turns option text into picture settings,
 * loads the scene, converts a range in frames to ticks, draws into memory and then writes. A
 * refused step ends the run with 2 and a failed write with kWriteFailureStatus, so WriteOutput is
 * reached only after drawing has succeeded.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "render/render_scene.h"
#include "scene/scene_io.h"
#include "tools/xfhost/commands.h"
#include "tools/xfhost/module_session.h"
#include "tools/xfhost/out_of_memory.h"
#include "tools/xfhost/output_file.h"
#include "tools/xfhost/own_input.h"

namespace {

// Raw option text sits beside picture, the settings RunRender draws with. --node and --graph write
// straight into picture, while range, size, view and channels stay strings until RunRender
// converts them.
struct RenderCommandOptions {
  std::string scene;
  std::string output;
  std::string range;
  std::string size = "960x720";
  std::string view = "iso";
  std::string modulePath;
  std::string channels;
  const CLI::Option* channelsOption = nullptr;  // given even when empty, which is refused
  bool frames = false;
  bool force = false;
  bool noStrips = false;
  render::PictureSettings picture;
};

// The trailing %c catches leftovers: "0:100" converts two fields and passes, "0:100x" converts
// three and is refused. With a <= b, testing a against the lower bound and b against the upper one
// bounds both. picture is set after the checks, so a refusal leaves it unchanged.
bool ParseRange(const std::string& text, render::PictureSettings& picture) {
  long long a = 0, b = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%lld:%lld%c", &a, &b, &extra) != 2 || b < a || a < INT32_MIN ||
      b > INT32_MAX)
    return false;
  picture.hasRange = true;
  picture.start = TimeValue(a);
  picture.end = TimeValue(b);
  return true;
}

// Takes 960x720 but not 960x720px, whose p becomes a third field. Holding the smaller side to the
// minimum and the larger to the maximum bounds both, whichever is longer.
bool ParseSize(const std::string& text, render::PictureSettings& picture) {
  int w = 0, h = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &extra) != 2 ||
      std::min(w, h) < render::kMinPictureSide || std::max(w, h) > render::kMaxPictureSide)
    return false;
  picture.width = w;
  picture.height = h;
  return true;
}

// A range given in frames, in ticks; false when it leaves the 32-bit ticks.
bool InTicks(RenderCommandOptions& options, int ticksPerFrame, std::string& error) {
  if (!options.frames || !options.picture.hasRange) return true;
  // Widened to 64 bits first, so the bounds test sees the true product: at 160 ticks per frame,
  // frames 0 to 100 become 0 to 16000. The result replaces the range in place, so a second call
  // without a fresh ParseRange would scale it again.
  const int64_t start = int64_t(options.picture.start) * ticksPerFrame;
  const int64_t end = int64_t(options.picture.end) * ticksPerFrame;
  if (start < INT32_MIN || end > INT32_MAX) {
    error = "--range: frames " + options.range + " at " + std::to_string(ticksPerFrame) +
            " ticks per frame are outside the 32-bit ticks";
    return false;
  }
  options.picture.start = TimeValue(start);
  options.picture.end = TimeValue(end);
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "xfhost render: %s\n", message.c_str());
  return 2;
}

int RunRender(RenderCommandOptions& options) {
  // An empty --range counts as not given, so ParseRange is skipped and hasRange keeps its default.
  if (!options.range.empty() && !ParseRange(options.range, options.picture))
    return Fail("--range: expected T0:T1 in " + std::string(options.frames ? "frames" : "ticks") +
                " with T0 <= T1, got \"" + options.range + "\"");
  if (!ParseSize(options.size, options.picture))
    return Fail("--size: expected WxH from " + std::to_string(render::kMinPictureSide) + "x" +
                std::to_string(render::kMinPictureSide) + " to " +
                std::to_string(render::kMaxPictureSide) + "x" +
                std::to_string(render::kMaxPictureSide) + ", got \"" + options.size + "\"");
  render::ViewNamed(options.view, options.picture.view);  // the option takes only view names
  if (RefusesOwnInput("render", options.scene, options.output, options.force)) return 2;
  options.picture.strips = !options.noStrips;
  std::string channelError;
  // count() tells an empty list that was given from an absent option, which the string alone
  // cannot. When absent, picture.channels keeps its default.
  if (options.channelsOption->count() > 0 &&
      !render::ChannelSetsNamed(options.channels, options.picture.channels, channelError))
    return Fail("--channels: " + channelError);
  const auto loaded = LoadSceneForCommand("render", options.modulePath, options.scene);
  if (!loaded) return 2;
  std::string error;
  // Frames wait until here because the loaded scene holds the ticks per frame. The || stops at the
  // first failure, so error keeps that step's message.
  if (!InTicks(options, loaded->scene.TicksPerFrame(), error) ||
      !render::PictureFormatOf(options.output, options.picture.format, error))
    return Fail(error);
  NowDoing("drawing");
  std::vector<uint8_t> bytes;
  render::RenderError failure;
  if (!render::RenderPicture(loaded->scene, options.picture, bytes, failure))
    return Fail(failure.kind == render::RenderFailure::kCannotDraw
                    ? options.output + ": " + failure.message
                    : failure.message);
  NowDoing("writing", &options.output);
  // Reported without Fail, because a failed write has its own exit status.
  if (!WriteOutput(options.output, bytes, error)) {
    std::fprintf(stderr, "xfhost render: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  return 0;
}

}  // namespace

void RegisterRenderCommand(CLI::App& app, int& status) {
  // Static because CLI11 keeps references to these fields and the callback runs after this
  // function has returned. It also lets the inner lambda use options without a capture.
  static RenderCommandOptions options;
  auto* command = app.add_subcommand(
      "render",
      "Draw the motion: a cube with its axes along the path, keys labelled with their "
      "frames, and each node's track view strip; or, with --graph, its channels against time");
  command->add_option("SCENE", options.scene, "Scene JSON file or scene file; - for standard input")
      ->required();
  command->add_option("-o,--output", options.output, "Picture to write (.png or .svg)")->required();
  AddForceOption(*command, options.force);
  command->add_option("--node", options.picture.nodes, "Only this node (may be repeated)");
  command->add_option("--range", options.range,
                      "Times T0:T1 in ticks, or frames with --frames (default: the key range)");
  command->add_flag("--frames", options.frames, "--range counts frames, not ticks");
  command->add_option("--view", options.view, "Direction of view")
      ->check(CLI::IsMember({"iso", "top", "front", "side"}))
      ->capture_default_str();
  command->add_option("--size", options.size, "Picture size WxH in pixels")->capture_default_str();
  auto* graph = command->add_flag("--graph", options.picture.graph,
                                  "Draw the channels against time, one panel per node");
  // Kept so RunRender can ask count(). needs(graph) makes CLI11 refuse --channels without --graph.
  options.channelsOption =
      command
          ->add_option("--channels", options.channels,
                       "With --graph: a comma-separated list among matrix (the twelve numbers), "
                       "translation, rotation, scale and shear (default: matrix)")
          ->needs(graph);
  command->add_flag("--no-strips", options.noStrips, "Leave out the track view strips")
      ->excludes(graph);
  AddModuleOption(*command, options.modulePath);
  command->callback(
      [&status] { status = RunCommand("render", [] { return RunRender(options); }); });
}
