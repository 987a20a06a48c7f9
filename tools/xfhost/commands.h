#pragma once

#include <CLI/CLI.hpp>

// Each command adds its subcommand to the application and runs when it is selected.
// Exit status: 0 success, 2 bad input or usage, 1 internal failure.
void RegisterInfoCommand(CLI::App& app, int& status);
void RegisterPowCommand(CLI::App& app, int& status);
