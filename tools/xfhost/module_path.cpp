/*
 * Derives the module's path from the /proc/self/exe link, or from the working directory when the
 * link cannot be read.
 */
#include "tools/xfhost/module_path.h"

#include <filesystem>
#include <system_error>

std::string DefaultModulePath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::path(".") : self.parent_path();
  return (folder.parent_path() / "lib" / "transform_controllers.so").string();
}
