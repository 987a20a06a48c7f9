#pragma once

#include "host/module_loader.h"

// The plug-in module built beside this program (../lib/transform_controllers.so), opened once
// as xfhost opens it. Aborts with the reason when it cannot be opened.
const ModuleLibrary& ModuleUnderTest();
