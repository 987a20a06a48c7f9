/*
 * Opens the module and prints its path, description, version and one block for each class, without
 * loading a scene. It returns 2 when the module cannot be opened, 1 when a class has no
 * descriptor, and kWriteFailureStatus when the listing cannot be written.
 */
#include <cstdio>
#include <string>

#include "host/module_loader.h"
#include "tools/xfhost/commands.h"
#include "tools/xfhost/module_session.h"
#include "tools/xfhost/out_of_memory.h"
#include "tools/xfhost/output_file.h"

namespace {

// Takes a reference, so the caller must rule out a null descriptor first.
void PrintClass(ClassDesc& desc) {
  const Class_ID id = desc.ClassID();
  std::printf("class \"%s\"\n", desc.ClassName());
  std::printf("  class id:   0x%08x 0x%08x\n", id.PartA(), id.PartB());
  std::printf("  superclass: 0x%x\n", desc.SuperClassID());
  std::printf("  category:   \"%s\"\n", desc.Category());
}

int RunInfo(const std::string& modulePath) {
  std::string error;
  auto library = ModuleLibrary::Open(modulePath, error);
  if (!library) {
    std::fprintf(stderr, "xfhost info: %s\n", error.c_str());
    return 2;
  }
  const unsigned long version = library->Version();
  std::printf("module:      %s\n", library->Path().c_str());
  std::printf("description: %s\n", library->Description());
  // The same number in hex and decimal: 20 prints as 0x00000014 (20).
  std::printf("version:     0x%08lx (%lu)\n", version, version);
  const int count = library->NumberClasses();
  std::printf("classes:     %d\n", count);
  for (int i = 0; i < count; ++i) {
    ClassDesc* desc = library->ClassDescAt(i);
    if (!desc) {
      // The listing stops at the first gap; classes before it have already been printed.
      std::fprintf(stderr, "xfhost info: %s: no class descriptor at index %d\n", modulePath.c_str(),
                   i);
      return 1;
    }
    PrintClass(*desc);
  }
  // The printf results above are not checked, so a full disk or closed pipe shows up here.
  if (!FinishStandardOutput(error)) {
    std::fprintf(stderr, "xfhost info: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  return 0;
}

}  // namespace

void RegisterInfoCommand(CLI::App& app, int& status) {
  auto* command = app.add_subcommand("info", "Load the module and list its classes");
  static std::string modulePath;
  AddModuleOption(*command, modulePath);
  command->callback([&status] { status = RunCommand("info", [] { return RunInfo(modulePath); }); });
}
