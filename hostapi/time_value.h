#pragma once

#include <cstdint>

#include "hostapi/host_export.h"

// Time in ticks; the extremes stand for minus and plus infinity.
using TimeValue = int32_t;
inline constexpr TimeValue TIME_NegInfinity = INT32_MIN;
inline constexpr TimeValue TIME_PosInfinity = INT32_MAX;
inline constexpr int TICKS_PER_SECOND = 4800;

HOST_API int GetTicksPerFrame();
// Positive values only; anything else is ignored and the current value kept.
HOST_API void SetTicksPerFrame(int ticks);
