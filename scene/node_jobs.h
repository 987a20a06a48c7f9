#pragma once

#include <cstddef>
#include <functional>

// The number of threads `jobs` asks for: 0 means one per core.
int ThreadCount(int jobs);

// Runs work(0) ... work(count - 1) on up to ThreadCount(jobs) threads, each index on one thread
// only, and returns when all are done. Callers give each index its own controller and output,
// so a controller is only ever used by one thread at a time. An exception from `work` on any
// thread reaches the caller, after all have stopped.
void ForEachIndex(size_t count, int jobs, const std::function<void(size_t)>& work);
