// xfhost view: the motion as one HTML file that plays it in a browser, offline.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/counted.h"
#include "scene/scene_io.h"
#include "tools/xfhost/commands.h"
#include "tools/xfhost/export_settings.h"
#include "tools/xfhost/module_session.h"
#include "tools/xfhost/out_of_memory.h"
#include "tools/xfhost/output_file.h"
#include "tools/xfhost/own_input.h"
#include "viewer/scene_page.h"

namespace {

// Filled by CLI11 through references and then read as const by RunView. The initial values are the
// defaults, and those of up and jobs also appear in the help through capture_default_str.
struct ViewOptions {
  std::string scene;
  std::string output;
  std::vector<std::string> nodes;
  std::string up = "z";
  bool flat = false;
  bool shiftToZero = false;
  bool force = false;
  int jobs = 1;
  std::string modulePath;
};

// Returns the status as well as printing, so a caller can refuse in one statement. 2 covers bad
// options, exports that were refused and a viewer that is not built.
int Fail(const std::string& message) {
  std::fprintf(stderr, "xfhost view: %s\n", message.c_str());
  return 2;
}

// The page shows what `xfhost export` writes for the same scene and options: the same glb.
gltf_export::ExportSettings ToSettings(const ViewOptions& options) {
  return CommonExportSettings(options.scene, options.nodes, options.up, options.shiftToZero,
                              options.flat, options.jobs);
}

// Why there is no page, in this command's words.
int FailView(const ViewOptions& options, const viewer::ViewError& error) {
  using gltf_export::ExportFailure;
  // For these first two kinds the text is in error.message. Any other kind is taken as a refused
  // export, whose reason is in exportError, so a new ViewFailure needs its own branch here.
  if (error.kind == viewer::ViewFailure::kNotBuilt) return Fail(error.message);
  if (error.kind == viewer::ViewFailure::kGltfLibrary) {
    std::fprintf(stderr, "xfhost view: %s\n", error.message.c_str());
    // 1 rather than 2 sets a glTF library failure apart from a refused request.
    return 1;
  }
  const gltf_export::ExportError& e = error.exportError;
  switch (e.kind) {
    case ExportFailure::kUnknownNode:
      return Fail(options.scene + ": " + e.message);
    case ExportFailure::kNegativeTime:
      return Fail(e.message + ": give --shift-to-zero to start the animation at 0");
    case ExportFailure::kTooManySamples:
      return Fail(e.message + ": the keys span too long to view one sample a frame; " +
                  "xfhost export --range and --step write a part of the motion");
    // Listed without a default label, so a compiler that checks enum switches can point out a new
    // ExportFailure. These two need no advice added and go out with the export's own message.
    case ExportFailure::kRangeOutsideTicks:
    case ExportFailure::kUnwritableMotion:
      break;
  }
  return Fail(e.message);
}

int RunView(const ViewOptions& options) {
  // The name and overwrite checks come before the scene is loaded, so a bad output name is refused
  // without that work.
  const std::string extension = LowerExtension(options.output);
  if (extension != ".html" && extension != ".htm")
    return Fail(options.output + ": expected a file name ending in .html");
  if (RefusesOwnInput("view", options.scene, options.output, options.force)) return 2;
  const auto loaded = LoadSceneForCommand("view", options.modulePath, options.scene);
  if (!loaded) return 2;
  const gltf_export::ExportSettings settings = ToSettings(options);
  NowDoing("making the page");
  viewer::ScenePage page;
  viewer::ViewError failure;
  // The animation's name from the settings doubles as the page title. On failure, page may be
  // partly filled, so nothing below this point may use it.
  if (!viewer::BuildScenePage(loaded->scene, settings, settings.animation, options.output, page,
                              failure))
    return FailView(options, failure);
  // Strays and notes do not stop the run: the page is still written and the status can still be 0.
  // They go to stderr, apart from the result line on stdout. %.6g keeps six significant digits, so
  // a residual of 0.01234567 prints as 0.0123457.
  for (const FlatStray& s : page.summary.strays)
    std::fprintf(stderr,
                 "xfhost view: note: node \"%s\": the one-node form drops a shear, off by %.6g at "
                 "%lld ticks; the page says so, and the default two-node form is exact\n",
                 s.node.c_str(), s.residual, (long long)s.time);
  for (const std::string& note : page.notes)
    std::fprintf(stderr, "xfhost view: note: %s\n", note.c_str());
  std::string error;
  NowDoing("writing", &options.output);
  if (!WriteOutput(options.output, page.html, error)) {
    std::fprintf(stderr, "xfhost view: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  // Reached only once WriteOutput has succeeded, so the line can be taken as a sign that the page
  // was written. The casts match %lld whatever integer type the ticks have.
  std::printf("Wrote %s: %s, %s from %lld to %lld ticks; open it in a browser\n",
              options.output.c_str(), Counted(page.summary.nodes, "node").c_str(),
              Counted(page.summary.samples, "sample").c_str(), (long long)page.summary.start,
              (long long)page.summary.end);
  return 0;
}

}  // namespace

void RegisterViewCommand(CLI::App& app, int& status) {
  // Static for the same lifetime reason as any CLI11 target: parsing stores into these fields, and
  // the callback reads them, after this function has returned.
  static ViewOptions options;
  auto* command = app.add_subcommand(
      "view",
      "Write the motion as one HTML file that plays it in any browser, offline: the glb of "
      "xfhost export inlined, with a timeline, the keys, a trail per node and an orbit camera");
  command->add_option("SCENE", options.scene, "Scene JSON file or scene file; - for standard input")
      ->required();
  command->add_option("-o,--output", options.output, "Page to write: OUT.html")->required();
  AddForceOption(*command, options.force);
  command->add_option("--node", options.nodes, "Only this node (may be repeated)");
  command->add_flag("--shift-to-zero", options.shiftToZero,
                    "Start the animation at glTF time 0 when the keys start before tick 0");
  // IsMember refuses other values during parsing, so ToSettings sees z or y.
  command->add_option("--up", options.up, "The scene's up axis")
      ->check(CLI::IsMember({"z", "y"}))
      ->capture_default_str();
  command->add_flag("--flat", options.flat,
                    "Show the one-node form of xfhost export --flat, which loses shear");
  command->add_option("--jobs", options.jobs, "Threads to spread the nodes over (0: one per core)")
      ->check(CLI::Range(0, 1024))
      ->capture_default_str();
  AddModuleOption(*command, options.modulePath);
  // The outer lambda holds status by reference, so the caller's int must outlive the parse.
  command->callback([&status] { status = RunCommand("view", [] { return RunView(options); }); });
}
