// xfhost: a command-line host for the transform controller module.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "tools/xfhost/commands.h"

namespace {

// CLI11 would only say that a command is required; name the word it did not know instead.
bool IsUnknownCommand(CLI::App& app, int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return false;
  for (const CLI::App* command : app.get_subcommands({}))
    if (command->check_name(argv[1])) return false;
  std::string known;
  for (const CLI::App* command : app.get_subcommands({}))
    known += (known.empty() ? "" : ", ") + command->get_name();
  std::fprintf(stderr, "xfhost: unknown command \"%s\" (the commands are %s; see xfhost --help)\n",
               argv[1], known.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"xfhost: load the transform controller module and use its controllers"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "xfhost " XF_VERSION, "Print the version and exit");
  int status = 0;
  RegisterInfoCommand(app, status);
  RegisterPowCommand(app, status);
  RegisterEvalCommand(app, status);
  RegisterSaveCommand(app, status);
  RegisterLoadCommand(app, status);
  RegisterDemoCommand(app, status);
  RegisterRenderCommand(app, status);
  RegisterExportCommand(app, status);
  RegisterViewCommand(app, status);
  if (IsUnknownCommand(app, argc, argv)) return 2;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return e.get_exit_code() == 0 ? code : 2;
  }
  return status;
}
