#include <cstdio>
#include <string>

#include "scene/scene_io.h"
#include "scene/scene_json.h"
#include "tools/xfhost/commands.h"
#include "tools/xfhost/module_session.h"

namespace {

struct FileOptions {
  std::string input;
  std::string output;
  std::string format = "json";
  std::string modulePath;
};

int RunSave(const FileOptions& options) {
  auto module = OpenModule(options.modulePath, "save");
  if (!module) return 2;
  LiveScene scene(*module);
  std::string error;
  if (!LoadScene(options.input, scene, error)) {
    std::fprintf(stderr, "xfhost save: %s\n", error.c_str());
    return 2;
  }
  if (!SaveScene(scene, options.output, error)) {  // a path that cannot be written is bad input
    std::fprintf(stderr, "xfhost save: %s\n", error.c_str());
    return 2;
  }
  return 0;
}

int RunLoad(const FileOptions& options) {
  auto module = OpenModule(options.modulePath, "load");
  if (!module) return 2;
  LiveScene scene(*module);
  std::string error;
  if (!LoadScene(options.input, scene, error)) {
    std::fprintf(stderr, "xfhost load: %s\n", error.c_str());
    return 2;
  }
  const std::string json = SceneToJson(scene.Describe());
  std::fwrite(json.data(), 1, json.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

void RegisterSaveCommand(CLI::App& app, int& status) {
  static FileOptions options;
  auto* command =
      app.add_subcommand("save", "Build the controllers of a scene and write them to a scene file");
  command->add_option("SCENE", options.input, "Scene JSON file (or a scene file)")->required();
  command->add_option("OUT", options.output, "Scene file to write")->required();
  AddModuleOption(*command, options.modulePath);
  command->callback([&status] { status = RunSave(options); });
}

void RegisterLoadCommand(CLI::App& app, int& status) {
  static FileOptions options;
  auto* command =
      app.add_subcommand("load", "Read a scene file through the controllers and print it as JSON");
  command->add_option("IN", options.input, "Scene file (or scene JSON file)")->required();
  command->add_option("--format", options.format, "Output format")
      ->check(CLI::IsMember({"json"}))
      ->capture_default_str();
  AddModuleOption(*command, options.modulePath);
  command->callback([&status] { status = RunLoad(options); });
}
