#include "scene/node_jobs.h"

#include <algorithm>
#include <atomic>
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
  // Indices are taken one at a time, so a slow node does not hold up a thread's share.
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> pool;
  for (size_t k = 1; k < threads; ++k) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
}
