#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "host/module_loader.h"
#include "scene/live_scene.h"

// Adds --module (default: the module built beside this program) to a command.
void AddModuleOption(CLI::App& command, std::string& modulePath);

// Loads the module; on failure prints the reason for `command` and returns null.
std::unique_ptr<ModuleLibrary> OpenModule(const std::string& path, const char* command);

// A command's scene, with the module that made its controllers.
struct CommandScene {
  explicit CommandScene(std::unique_ptr<ModuleLibrary> library)
      : module(std::move(library)), scene(*module) {}
  std::unique_ptr<ModuleLibrary> module;  // first, so that it outlives the controllers
  LiveScene scene;
};

// Loads the module and then the scene at `path` ("-": standard input) for `command`, keying its
// nodes on `jobs` threads (0: one per core); on failure prints the reason for `command` and
// returns null, for the command to exit with 2.
std::unique_ptr<CommandScene> LoadSceneForCommand(const char* command,
                                                  const std::string& modulePath,
                                                  const std::string& path, int jobs = 1);
