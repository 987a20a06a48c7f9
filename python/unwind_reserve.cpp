#include "python/unwind_reserve.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <numeric>
#include <vector>

namespace {

std::atomic<void*> reserved{nullptr};
std::new_handler previousHandler = nullptr;

// A destructor that allocates while a failure unwinds gets the reserve; any other failure
// stands, so that it raises MemoryError where it happened.
void ReleaseReserveWhileUnwinding() {
  if (std::uncaught_exceptions() > 0) {
    if (void* block = reserved.exchange(nullptr)) {
      std::free(block);
      return;  // operator new tries again
    }
  }
  throw std::bad_alloc();
}

// A value on the freeing stack, and each slot counted three times over: the stack grows by
// doubling, and holds the old and the new copy while it does.
size_t StackBytes(size_t values) {
  constexpr size_t kSlackBytes = size_t(1) << 20;  // the few small allocations besides
  return 3 * sizeof(nlohmann::json) * values + kSlackBytes;
}

}  // namespace

UnwindReserve::UnwindReserve(size_t bytes) {
  if (bytes == 0) return;  // nothing to free
  void* block = std::malloc(bytes);
  if (!block) throw std::bad_alloc();
  reserved.store(block);
  previousHandler = std::set_new_handler(ReleaseReserveWhileUnwinding);
  active_ = true;
}

UnwindReserve::~UnwindReserve() {
  if (!active_) return;
  std::set_new_handler(previousHandler);
  std::free(reserved.exchange(nullptr));
}

size_t JsonParseReserve(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == text.npos || (text[start] != '{' && text[start] != '[')) return 0;  // no tree
  std::vector<size_t> widest;  // at each depth, the most children seen
  std::vector<size_t> open;    // the children counted so far of each array or object open
  bool inString = false, escaped = false;
  for (const char c : text.substr(start)) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      open.push_back(1);  // an empty one counts as one child too: an upper bound
      if (widest.size() < open.size()) widest.push_back(0);
    } else if (c == ',' && !open.empty()) {
      ++open.back();
    } else if ((c == ']' || c == '}') && !open.empty()) {
      widest[open.size() - 1] = std::max(widest[open.size() - 1], open.back());
      open.pop_back();
    }
  }
  // What a text cut short leaves open is freed as well.
  for (size_t depth = 0; depth < open.size(); ++depth)
    widest[depth] = std::max(widest[depth], open[depth]);
  return StackBytes(std::accumulate(widest.begin(), widest.end(), size_t(0)));
}

size_t SceneJsonReserve(size_t nodes, size_t keys) {
  // The scene object, its nodes, a node's fields, its keys, a key's fields, a matrix's rows and
  // a row's numbers.
  constexpr size_t kFieldsAndRows = 2 + 8 + 4 + 4 + 3;
  return StackBytes(nodes + keys + kFieldsAndRows);
}
