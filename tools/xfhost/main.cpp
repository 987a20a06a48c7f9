// xfhost: a command-line host for the transform controller module.

#include <CLI/CLI.hpp>

#include "tools/xfhost/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"xfhost: load the transform controller module and use its controllers"};
  app.require_subcommand(1);
  int status = 0;
  RegisterInfoCommand(app, status);
  RegisterPowCommand(app, status);
  RegisterEvalCommand(app, status);
  RegisterSaveCommand(app, status);
  RegisterLoadCommand(app, status);
  RegisterDemoCommand(app, status);
  RegisterRenderCommand(app, status);
  RegisterExportCommand(app, status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return e.get_exit_code() == 0 ? code : 2;
  }
  return status;
}
