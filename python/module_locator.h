#pragma once

#include <memory>
#include <string>

#include "host/module_loader.h"

// The controller module that new scenes use. By default the one built or installed with this
// extension: ../lib beside it in the build tree, the library folder once installed.
// Failures raise OSError naming the paths tried.
std::shared_ptr<ModuleLibrary> SharedModule();

// Opens the module at `path` now and has new scenes use it from then on.
void UseModule(const std::string& path);

// The path of the module that new scenes use (or would, before the first one is made).
std::string CurrentModulePath();
