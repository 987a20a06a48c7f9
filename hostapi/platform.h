#pragma once

#include "hostapi/host_export.h"

// The platform pieces a module calls at start-up.
using HINSTANCE = void*;
inline constexpr unsigned long DLL_PROCESS_ATTACH = 1;

HOST_API void InitCustomControls(HINSTANCE module);
HOST_API void InitCommonControls();
