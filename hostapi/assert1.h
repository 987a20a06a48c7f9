#pragma once

#include "hostapi/host_export.h"

// The host's assertion report: a failed check at `line` of source `file`. The installed
// handler decides what happens; the default one prints the report and aborts.
using AssertHandler = void (*)(int line, const char* file);

HOST_API void assert1(int line, const char* file);
// Installs a handler and returns the previous one; null restores the default.
HOST_API AssertHandler SetAssertHandler(AssertHandler handler);
