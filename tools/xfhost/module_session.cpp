/*
 * Gives the commands their shared start: the --module option, opening the module, and loading a
 * scene with it. Failures are printed here under the command's name, so callers only test for
 * null.
 */
#include "tools/xfhost/module_session.h"

#include <cstdio>

#include "scene/scene_io.h"
#include "tools/xfhost/module_path.h"
#include "tools/xfhost/out_of_memory.h"

void AddModuleOption(CLI::App& command, std::string& modulePath) {
  // Set before the option is added, because capture_default_str records the value held at that
  // moment for the help.
  modulePath = DefaultModulePath();
  command.add_option("--module", modulePath, "Path of the module to load")->capture_default_str();
}

std::unique_ptr<ModuleLibrary> OpenModule(const std::string& path, const char* command) {
  std::string error;
  auto library = ModuleLibrary::Open(path, error);
  if (!library) std::fprintf(stderr, "xfhost %s: %s\n", command, error.c_str());
  return library;
}

std::unique_ptr<CommandScene> LoadSceneForCommand(const char* command,
                                                  const std::string& modulePath,
                                                  const std::string& path, int jobs) {
  auto library = OpenModule(modulePath, command);
  if (!library) return nullptr;
  // Static, so the address given to NowDoing stays valid after this function returns.
  static const std::string standardInput = kStandardInput;
  NowDoing("loading", path == "-" ? &standardInput : &path);
  auto loaded = std::make_unique<CommandScene>(std::move(library));
  std::string error;
  if (!LoadScene(path, loaded->scene, error, jobs)) {
    std::fprintf(stderr, "xfhost %s: %s\n", command, error.c_str());
    return nullptr;
  }
  return loaded;
}
