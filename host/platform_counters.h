#pragma once

#include "hostapi/host_export.h"

// How often the module's start-up called the platform's initialisation functions, so that a
// host can tell that each ran once.
HOST_API int CustomControlInitCount();
HOST_API int CommonControlInitCount();
