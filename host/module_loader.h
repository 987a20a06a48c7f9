#pragma once

#include <memory>
#include <string>

#include "hostapi/class_desc.h"
#include "hostapi/host_export.h"
#include "hostapi/platform.h"

// A loaded plug-in module: opened by path, its entry point called once as the operating
// system's loader would, and its four exports resolved.
class HOST_API ModuleLibrary {
 public:
  // Null with `error` naming the file and what is missing when the module cannot be used.
  static std::unique_ptr<ModuleLibrary> Open(const std::string& path, std::string& error);
  ~ModuleLibrary();

  const std::string& Path() const { return path_; }
  const char* Description() const { return description_(); }
  int NumberClasses() const { return numberClasses_(); }
  ClassDesc* ClassDescAt(int index) const { return classDesc_(index); }
  unsigned long Version() const { return version_(); }
  // The entry point, for hosts that want to see that a second call changes nothing.
  int CallEntry(unsigned long reason) const;

 private:
  ModuleLibrary() = default;
  using EntryFn = int (*)(HINSTANCE, unsigned long, void*);
  std::string path_;
  void* handle_ = nullptr;
  EntryFn entry_ = nullptr;
  const char* (*description_)() = nullptr;
  int (*numberClasses_)() = nullptr;
  ClassDesc* (*classDesc_)(int) = nullptr;
  unsigned long (*version_)() = nullptr;
};
