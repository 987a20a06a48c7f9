#pragma once

// Controllers with n keys one second apart, the key values taken in turn from the benchmark
// mix, and the times at which the benchmarks evaluate them.

#include <cstdint>
#include <vector>

#include "controller/matrix_key_control.h"

constexpr int kTicksBetweenKeys = 4800;

enum class Scheme { kLinear, kSmooth };

// A new controller of the scheme with n keys and every segment computed. The caller owns it.
MatrixKeyControl* MakeKeyedController(Scheme scheme, int n);

// The same, built once per (scheme, n) and kept for the whole run.
MatrixKeyControl& SharedKeyedController(Scheme scheme, int n);

// 1024 seeded times strictly between two keys of a controller with n keys, in random
// segments, no two neighbours equal, so that every evaluation misses the cache.
std::vector<TimeValue> TimesBetweenKeys(int n);
// 1024 seeded times after the last of n keys, within ten seconds.
std::vector<TimeValue> TimesAfterKeys(int n);

// The saved image of a controller with n keys.
std::vector<uint8_t> SavedKeys(Scheme scheme, int n);
