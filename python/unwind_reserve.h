#pragma once

#include <cstddef>
#include <string_view>

// Memory set aside while a call builds a tree of JSON values, for the destructors that free the
// tree when memory runs out. nlohmann's json frees a tree through a stack on the heap; an
// allocation that failed there while a std::bad_alloc unwinds would end the process instead of
// raising MemoryError. While a reserve lives, the first allocation that fails during unwinding
// releases it and is tried again.
class UnwindReserve {
 public:
  // Sets `bytes` aside (none: nothing to do); std::bad_alloc (MemoryError) when even that is not to
  // be had. Made and destroyed with the GIL held and kept only while the GIL is, so that no two
  // live at once.
  explicit UnwindReserve(size_t bytes);
  ~UnwindReserve();
  UnwindReserve(const UnwindReserve&) = delete;
  UnwindReserve& operator=(const UnwindReserve&) = delete;

 private:
  bool active_ = false;
};

// The reserve that freeing the tree parsed from `text` takes at most. Freeing holds, at each
// depth, the children of one array or object not yet freed: the most any one has there, summed
// over the depths, with room for the stack's growth.
size_t JsonParseReserve(std::string_view text);
// The reserve for a tree as SceneToJson makes it, of `nodes` nodes with at most `keys` keys each.
size_t SceneJsonReserve(size_t nodes, size_t keys);
