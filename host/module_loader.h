#pragma once

#include <memory>
#include <string>

#include "hostapi/class_desc.h"
#include "hostapi/host_export.h"
#include "hostapi/platform.h"
#include "hostapi/prepare_evaluations.h"

// A loaded plug-in module: opened by path, its entry point called once as the operating
// system's loader would, and its four exports resolved, with the optional ones it has.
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
  // Whether the module exports the optional preparation of many evaluations.
  bool PreparesEvaluations() const { return prepare_ != nullptr; }
  // The controllers, each about to be evaluated at its time, handed to the module to prepare
  // together (hostapi/prepare_evaluations.h); 0, doing nothing, for a module without the call.
  std::size_t PrepareEvaluations(Control* const* controllers, const TimeValue* times,
                                 std::size_t count) const {
    return prepare_ ? prepare_(controllers, times, count) : 0;
  }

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
  PrepareEvaluationsFn prepare_ = nullptr;  // optional
};
