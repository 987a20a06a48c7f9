/*
 * Maps out-of-range types 1 to 7 to names and back through one table, with type n at index n - 1.
 */
#include "scene/scene_model.h"

namespace {
const char* const kOutOfRangeNames[] = {"constant", "cycle",    "loop",           "ping-pong",
                                        "linear",   "identity", "relative-repeat"};
}

const char* OutOfRangeName(int type) {
  return type >= 1 && type <= 7 ? kOutOfRangeNames[type - 1] : nullptr;
}

// The match is exact, so "Cycle" gives 0.
int OutOfRangeType(const std::string& name) {
  for (int type = 1; type <= 7; ++type)
    if (name == kOutOfRangeNames[type - 1]) return type;
  return 0;
}
