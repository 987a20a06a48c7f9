#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "hostapi/module_loader.h"

// Adds --module (default: the module built beside this program) to a command.
void AddModuleOption(CLI::App& command, std::string& modulePath);

// Loads the module; on failure prints the reason for `command` and returns null.
std::unique_ptr<ModuleLibrary> OpenModule(const std::string& path, const char* command);
