#pragma once

#include <cstddef>

#include "hostapi/host_export.h"
#include "hostapi/kept_memory.h"

// The host program's side of the kept-memory budget.
inline constexpr std::size_t kDefaultKeptMemoryBudget = std::size_t(256) << 20;  // 256 MiB

// Sets the budget; bytes already kept stay kept, and new ones are taken only while the total
// stays within it.
HOST_API void SetKeptMemoryBudget(std::size_t bytes);
HOST_API std::size_t KeptMemoryBudget();
// The bytes kept now, over all objects.
HOST_API std::size_t KeptMemoryInUse();
