// xfhost: a command-line host for the transform controller module.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <new>
#include <sstream>
#include <string>

#include "host/kept_memory_budget.h"
#include "tools/xfhost/commands.h"
#include "tools/xfhost/out_of_memory.h"
#include "tools/xfhost/output_file.h"

namespace {

// CLI11 would only say that a command is required; name the word it did not know instead.
bool IsUnknownCommand(CLI::App& app, int argc, char** argv) {
  // No argument at all, or a first argument that is an option such as --help, is left for CLI11 to
  // handle.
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

// What was printed without a check of its own (the help, the version, a closing line) fails
// as the commands' output does when standard output cannot be written.
int Finish(int status, const std::string& help = {}) {
  std::string error;
  if (status != 0 || WriteOutput("-", help, error)) return status;
  std::fprintf(stderr, "xfhost: %s\n", error.c_str());
  return kWriteFailureStatus;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareForMemoryExhaustion();
  CLI::App app{"xfhost: load the transform controller module and use its controllers"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "xfhost " XF_VERSION, "Print the version and exit");
  std::size_t keptMemory = kDefaultKeptMemoryBudget;
  app.add_option("--kept-memory", keptMemory,
                 "Memory the controllers of all nodes may keep to evaluate fast at any time, "
                 "before the command (e.g. 64MiB; 0 keeps a few decompositions a node)")
      ->check([](const std::string& text) {
        return text.find('-') == std::string::npos ? std::string() : "a size is not negative";
      })
      ->transform(CLI::AsSizeValue(false))
      ->default_str("256MiB");
  app.parse_complete_callback([&keptMemory] { SetKeptMemoryBudget(keptMemory); });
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
    std::ostringstream help;  // written here, so that a failure keeps the system's reason
    const int code = app.exit(e, help);
    return e.get_exit_code() == 0 ? Finish(code, help.str()) : 2;
  } catch (const std::bad_alloc&) {  // the commands catch their own; this is the parsing
    ReportOutOfMemory();
    return 2;
  }
  return Finish(status);
}
