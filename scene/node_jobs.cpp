#include "scene/node_jobs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int ThreadCount(int jobs) {
  if (jobs > 0) return jobs;
  return std::max(1, int(std::thread::hardware_concurrency()));
}

void ForEachIndex(size_t count, int jobs, const std::function<void(size_t)>& work) {
  const size_t threads = std::min(count, size_t(ThreadCount(jobs)));
  if (threads <= 1) {
    for (size_t i = 0; i < count; ++i) work(i);
    return;
  }
  // Indices are taken one at a time, so a slow node does not hold up a thread's share. The
  // first failure (memory running out, say) stops the others at their next index and goes to
  // the caller once every thread has stopped.
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto run = [&] {
    try {
      for (size_t i = next++; i < count; i = next++) work(i);
    } catch (...) {
      next = count;
      const std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  try {
    pool.reserve(threads - 1);
    for (size_t k = 1; k < threads; ++k) pool.emplace_back(run);
  } catch (const std::exception&) {
    // No more threads can be started: those that run, this one among them, do the work.
  }
  run();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}
