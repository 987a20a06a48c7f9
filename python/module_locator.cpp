/*
 * Finds, opens and remembers the controller module shared by the scenes of this process. The first
 * request opens the first candidate file that exists, and later requests return the same library
 * until another path is chosen. The library and its path are shared state, set together and only
 * after an open has succeeded.
 */
#include "python/module_locator.h"

#include <dlfcn.h>
#include <filesystem>
#include <vector>

#include "python/python_errors.h"

namespace {

constexpr const char* kModuleFile = "transform_controllers.so";

// Null until a module is opened. Replacing it drops only this reference, so other holders keep
// their library loaded.
std::shared_ptr<ModuleLibrary> current;
std::string chosenPath;

std::filesystem::path ExtensionFolder() {
  Dl_info info{};
  // Looking up the address of a function in this extension yields the file it was loaded from; the
  // working directory is the fallback.
  if (dladdr(reinterpret_cast<void*>(&ExtensionFolder), &info) == 0 || !info.dli_fname) return ".";
  return std::filesystem::path(info.dli_fname).parent_path();
}

// The build tree first, then the installed layout.
std::vector<std::string> Candidates() {
  const std::filesystem::path folder = ExtensionFolder();
  return {(folder / ".." / "lib" / kModuleFile).lexically_normal().string(),
          (folder / XF_LIB_FROM_PYTHON / kModuleFile).lexically_normal().string()};
}

std::string DefaultPath() {
  const std::vector<std::string> candidates = Candidates();
  for (const std::string& path : candidates)
    if (std::filesystem::exists(path)) return path;
  // With no file present the first candidate is still returned, so there is a path to report.
  return candidates.front();
}

std::shared_ptr<ModuleLibrary> Open(const std::string& path) {
  std::string error;
  std::unique_ptr<ModuleLibrary> library = ModuleLibrary::Open(path, error);
  if (!library) RaiseOSError(error);
  return std::shared_ptr<ModuleLibrary>(std::move(library));
}

}  // namespace

std::shared_ptr<ModuleLibrary> SharedModule() {
  if (current) return current;
  const std::vector<std::string> candidates = Candidates();
  for (const std::string& path : candidates) {
    // Only a missing file moves on to the next candidate; one that exists but fails to open raises
    // at once.
    if (!std::filesystem::exists(path)) continue;
    current = Open(path);
    chosenPath = path;
    return current;
  }
  RaiseOSError("the controller module is not at " + candidates[0] + " nor at " + candidates[1] +
               "; xfcontrollers.use_module(path) names another");
}

void UseModule(const std::string& path) {
  // Open raises on failure before the assignment, so the previous module and path stay in use.
  current = Open(path);
  chosenPath = path;
}

std::string CurrentModulePath() {
  return current ? chosenPath : DefaultPath();
}
