#pragma once

#include <cstdint>
#include <string>

// "1 node", "2 nodes": a count and a noun that reads naturally with it (nouns with a plain -s).
inline std::string Counted(uint64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}
