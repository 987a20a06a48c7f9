#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "engine/power_decomposition.h"
#include "hostapi/matrix3.h"

// The decompositions of the few matrices a controller raises over and over (segment steps,
// key velocities), found by the matrix's bits, flags word included: an entry is used only
// for the very matrix it was made from, so no edit of the keys can leave a stale one in use.
// The least recently used entry makes room for a new one.
template <int N>
class PowerCache {
 public:
  const PowerDecomposition& Of(const Matrix3& m) {
    ++clock_;
    Entry* oldest = &entries_[0];
    for (Entry& e : entries_) {
      if (e.lastUse != 0 && std::memcmp(&e.source, &m, sizeof m) == 0) {
        e.lastUse = clock_;
        return e.decomposition;
      }
      if (e.lastUse < oldest->lastUse) oldest = &e;
    }
    oldest->source = m;
    oldest->lastUse = clock_;
    DecomposeAffine(m, oldest->decomposition);
    return oldest->decomposition;
  }

 private:
  struct Entry {
    Matrix3 source;
    PowerDecomposition decomposition;
    uint64_t lastUse = 0;  // 0: empty
  };
  std::array<Entry, N> entries_;
  uint64_t clock_ = 0;
};
