/*
 * Converts scenes between their forms by loading them through the module's controllers and writing
 * out what those hold. Saving picks the format from the output's name and writes a file; loading
 * prints JSON to standard output. Both share one options type, with a separate static instance
 * each, and both return 2 when the input or request is refused and kWriteFailureStatus when the
 * result cannot be produced or written.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "scene/scene_io.h"
#include "scene/scene_json.h"
#include "tools/xfhost/commands.h"
#include "tools/xfhost/module_session.h"
#include "tools/xfhost/out_of_memory.h"
#include "tools/xfhost/output_file.h"
#include "tools/xfhost/own_input.h"

namespace {

struct FileOptions {
  std::string input;
  std::string output;
  std::string format = "json";
  std::string modulePath;
  bool force = false;
};

int RunSave(const FileOptions& options) {
  SaveFormat format;
  std::string error;
  // Settled before the module and scene are loaded, so a name with no known format fails without
  // that work.
  if (!SaveFormatOf(options.output, format, error)) {
    std::fprintf(stderr, "xfhost save: %s\n", error.c_str());
    return 2;
  }
  if (RefusesOwnInput("save", options.input, options.output, options.force)) return 2;
  const auto loaded = LoadSceneForCommand("save", options.modulePath, options.input);
  if (!loaded) return 2;
  NowDoing("writing", &options.output);
  std::vector<uint8_t> bytes;
  // The bytes are built whole in memory first, and the || skips the write when that fails, so the
  // output is not touched. Either failure leaves its reason in the same error string.
  if (!SceneBytes(loaded->scene, options.output, format, bytes, error) ||
      !WriteOutput(options.output, bytes, error)) {
    std::fprintf(stderr, "xfhost save: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  return 0;
}

int RunLoad(const FileOptions& options) {
  const auto loaded = LoadSceneForCommand("load", options.modulePath, options.input);
  if (!loaded) return 2;
  NowDoing("printing the scene");
  std::string error;
  // The scene is described afresh from the live controllers rather than copied from the input, so
  // the JSON shows what the controllers took in. Here "-" names standard output.
  if (!WriteOutput("-", SceneToJson(loaded->scene.Describe()), error)) {
    std::fprintf(stderr, "xfhost load: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  return 0;
}

}  // namespace

void RegisterSaveCommand(CLI::App& app, int& status) {
  // Static, as the parser writes into it and the callback reads it after this function has
  // returned.
  static FileOptions options;
  auto* command = app.add_subcommand(
      "save",
      "Build the controllers of a scene and write what they hold: a scene file (OUT.xfs) or "
      "scene JSON (OUT.json), chosen by OUT's extension");
  command->add_option("SCENE", options.input, "Scene JSON file or scene file; - for standard input")
      ->required();
  command->add_option("OUT", options.output, "File to write: OUT.xfs or OUT.json")->required();
  AddForceOption(*command, options.force);
  AddModuleOption(*command, options.modulePath);
  command->callback([&status] { status = RunCommand("save", [] { return RunSave(options); }); });
}

void RegisterLoadCommand(CLI::App& app, int& status) {
  static FileOptions options;
  auto* command =
      app.add_subcommand("load", "Read a scene file through the controllers and print it as JSON");
  command->add_option("IN", options.input, "Scene file or scene JSON file; - for standard input")
      ->required();
  command->add_option("--format", options.format, "Output format")
      ->check(CLI::IsMember({"json"}))
      ->capture_default_str();
  AddModuleOption(*command, options.modulePath);
  command->callback([&status] { status = RunCommand("load", [] { return RunLoad(options); }); });
}
