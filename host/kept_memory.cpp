/*
 * Counts kept bytes against a settable budget in two process-wide relaxed atomics; each successful
 * reservation needs a later release of the same size.
 */
#include "host/kept_memory_budget.h"

#include <atomic>

namespace {

std::atomic<std::size_t> budget{kDefaultKeptMemoryBudget};
std::atomic<std::size_t> inUse{0};

}  // namespace

bool ReserveKeptMemory(std::size_t bytes) {
  std::size_t now = inUse.load(std::memory_order_relaxed);
  do {
    const std::size_t limit = budget.load(std::memory_order_relaxed);
    // Testing now first keeps the subtraction from wrapping when the budget was lowered below the
    // use. With limit 100 and 90 in use, 20 is refused.
    if (now > limit || bytes > limit - now) return false;
  } while (!inUse.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
  return true;
}

void ReleaseKeptMemory(std::size_t bytes) {
  inUse.fetch_sub(bytes, std::memory_order_relaxed);
}

void SetKeptMemoryBudget(std::size_t bytes) {
  budget.store(bytes, std::memory_order_relaxed);
}

std::size_t KeptMemoryBudget() {
  return budget.load(std::memory_order_relaxed);
}

std::size_t KeptMemoryInUse() {
  return inUse.load(std::memory_order_relaxed);
}
