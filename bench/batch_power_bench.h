#pragma once

#include <string>

// The threads the threaded batch benchmarks run on: one a hardware thread.
int BatchBenchThreads();

// The name Google Benchmark gives `name` run on those threads, timed by the wall clock.
std::string ThreadedName(const std::string& name);
