#pragma once

#include <string>

// The module built beside this program: ../lib/transform_controllers.so from the
// executable's own folder.
std::string DefaultModulePath();
