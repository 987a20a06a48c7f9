#pragma once

#include <cstddef>

#include "hostapi/host_export.h"

// The host's budget for memory that plug-ins keep only to evaluate faster (caches they can
// drop and rebuild at will), shared by every object of the process, so that a scene of many
// nodes does not grow without bound. Safe to call from any thread.

// Takes `bytes` from the budget: true when they fit, false (nothing taken) when they do not.
HOST_API bool ReserveKeptMemory(std::size_t bytes);
// Gives back bytes taken before.
HOST_API void ReleaseKeptMemory(std::size_t bytes);
