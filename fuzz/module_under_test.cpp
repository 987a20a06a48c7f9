/*
 * Finds the module from the running program's own location and opens it on the first call; later
 * calls return that same instance.
 */
#include "fuzz/module_under_test.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

std::string ModulePath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::path(".") : self.parent_path();
  // A program in /b/fuzz gives /b/lib/transform_controllers.so. If the link cannot be read, the
  // parent of "." is empty and the path is relative to the working directory.
  return (folder.parent_path() / "lib" / "transform_controllers.so").string();
}

}  // namespace

const ModuleLibrary& ModuleUnderTest() {
  // Never closed: controllers of the module may live until the process ends.
  static const ModuleLibrary* module = [] {
    std::string error;
    std::unique_ptr<ModuleLibrary> opened = ModuleLibrary::Open(ModulePath(), error);
    if (!opened) {
      std::fprintf(stderr, "cannot open the module: %s\n", error.c_str());
      std::abort();
    }
    return opened.release();
  }();
  return *module;
}
