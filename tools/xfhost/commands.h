#pragma once

#include <CLI/CLI.hpp>

// Each command adds its subcommand to the application and runs when it is selected.
// Exit status: 0 success, 2 bad input or usage, 1 internal failure.
void RegisterInfoCommand(CLI::App& app, int& status);
void RegisterPowCommand(CLI::App& app, int& status);
void RegisterEvalCommand(CLI::App& app, int& status);
void RegisterSaveCommand(CLI::App& app, int& status);
void RegisterLoadCommand(CLI::App& app, int& status);
void RegisterDemoCommand(CLI::App& app, int& status);
void RegisterRenderCommand(CLI::App& app, int& status);
void RegisterExportCommand(CLI::App& app, int& status);
void RegisterViewCommand(CLI::App& app, int& status);
