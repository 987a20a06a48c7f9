/*
 * Loads a plug-in with dlopen and turns its exported names into typed function pointers. Open
 * hands back a library only once the required exports are found and the entry point has returned
 * nonzero; the destructor closes the handle.
 */
#include "host/module_loader.h"

#include <dlfcn.h>

namespace {

template <class Fn>
bool Resolve(void* handle, const char* name, Fn& out, const std::string& path, std::string& error) {
  out = reinterpret_cast<Fn>(dlsym(handle, name));
  if (out) return true;
  error = path + ": the module does not export " + name;
  return false;
}

}  // namespace

std::unique_ptr<ModuleLibrary> ModuleLibrary::Open(const std::string& path, std::string& error) {
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
  // module's export names, which plug-ins share, from resolving references in libraries loaded
  // later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = path + ": cannot load the module: " + (reason ? reason : "unknown reason");
    return nullptr;
  }
  std::unique_ptr<ModuleLibrary> library(new ModuleLibrary);
  library->path_ = path;
  // From here the destructor owns the handle, so each early return below closes the module.
  library->handle_ = handle;
  if (!Resolve(handle, "DllMain", library->entry_, path, error) ||
      !Resolve(handle, "LibDescription", library->description_, path, error) ||
      !Resolve(handle, "LibNumberClasses", library->numberClasses_, path, error) ||
      !Resolve(handle, "LibClassDesc", library->classDesc_, path, error) ||
      !Resolve(handle, "LibVersion", library->version_, path, error))
    return nullptr;
  library->prepare_ =
      reinterpret_cast<PrepareEvaluationsFn>(dlsym(handle, kPrepareEvaluationsExport));
  // The operating system's loader calls the entry point once the image is mapped.
  if (!library->CallEntry(DLL_PROCESS_ATTACH)) {
    error = path + ": the module's entry point reported failure";
    return nullptr;
  }
  return library;
}

ModuleLibrary::~ModuleLibrary() {
  if (handle_) dlclose(handle_);
}

int ModuleLibrary::CallEntry(unsigned long reason) const {
  return entry_(handle_, reason, nullptr);
}
