/*
 * Replaces the C allocation functions with versions that add one to a process-wide counter and
 * then forward to the C library's internal names, which avoids calling themselves. A request
 * counts even when it fails, and nothing lowers the total, so callers subtract two readings of
 * HeapAllocations.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstddef>

// The C library's own entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {
std::atomic<long long> allocations{0};
void Count() {
  // Relaxed order is enough: additions from several threads are not lost, and no other data
  // depends on the counter.
  allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

long long HeapAllocations() {
  return allocations.load(std::memory_order_relaxed);
}

extern "C" {

void* malloc(std::size_t size) {
  Count();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  Count();
  return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
  Count();
  return __libc_realloc(block, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  Count();
  *block = __libc_memalign(alignment, size);
  return *block ? 0 : 12;  // ENOMEM
}

}  // extern "C"
