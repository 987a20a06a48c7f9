#pragma once

// Controllers with n keys a fixed spacing apart (one second unless told), the key values taken
// in turn from the benchmark mix, and the times at which the benchmarks evaluate them.

#include <cstdint>
#include <vector>

#include "controller/matrix_key_control.h"

constexpr int kTicksBetweenKeys = 4800;
// Playback runs through segments of 29 frames at 160 ticks a frame.
constexpr int kTicksPerFrame = 160;
constexpr int kPlaybackTicksBetweenKeys = 29 * kTicksPerFrame;

enum class Scheme { kLinear, kSmooth };

// A new controller of the scheme with n keys and every segment computed. The caller owns it.
MatrixKeyControl* MakeKeyedController(Scheme scheme, int n, int spacing = kTicksBetweenKeys);

// The same, built once per (scheme, n, spacing) and kept for the whole run.
MatrixKeyControl& SharedKeyedController(Scheme scheme, int n, int spacing = kTicksBetweenKeys);

// 1024 seeded times strictly between two keys of a controller with n keys, in random
// segments, no two neighbours equal, so that every evaluation misses the cache.
std::vector<TimeValue> TimesBetweenKeys(int n, int spacing = kTicksBetweenKeys);
// 1024 seeded times after the last of n keys, within ten seconds.
std::vector<TimeValue> TimesAfterKeys(int n);

// The saved image of a controller with n keys.
std::vector<uint8_t> SavedKeys(Scheme scheme, int n);
