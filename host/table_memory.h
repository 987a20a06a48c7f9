#pragma once

#include <cstdint>

#include "hostapi/host_export.h"

// How often a host table could not grow on this thread because memory ran out. A plug-in
// meets that as a failed insert and reports an ordinary failure; a host program that sees the
// count rise across a call knows the cause was memory.
HOST_API uint64_t TableGrowthFailures();
