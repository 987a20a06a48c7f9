#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "engine/affine_power.h"
#include "hostapi/matrix3.h"

// The schemes turn pairs of negative eigenvalues into rotations, so that a half turn between
// keys is a turn, not a collapse through the axis.
constexpr PowerMode kSchemePowerMode = PowerMode::kRotateNegatives;

// m^u in that mode, decomposed for this call only.
inline Matrix3 SchemePow(const Matrix3& m, double u) {
  return AffinePower(m, kSchemePowerMode)(u);
}

// The decompositions of the few matrices a controller raises over and over (segment steps,
// key velocities), found by the matrix's bits, flags word included: an entry is used only
// for the very matrix it was made from, so no edit of the keys can leave a stale one in use.
// The least recently used entry makes room for a new one. Every entry is made in the mode
// the interpolation schemes raise in.
template <int N>
class PowerCache {
 public:
  const AffinePower& Of(const Matrix3& m) {
    ++clock_;
    Entry* oldest = &entries_[0];
    for (Entry& e : entries_) {
      if (e.lastUse != 0 && std::memcmp(&e.source, &m, sizeof m) == 0) {
        e.lastUse = clock_;
        return e.power;
      }
      if (e.lastUse < oldest->lastUse) oldest = &e;
    }
    oldest->source = m;
    oldest->lastUse = clock_;
    oldest->power = AffinePower(m, kSchemePowerMode);
    return oldest->power;
  }

 private:
  struct Entry {
    Matrix3 source;
    AffinePower power;
    uint64_t lastUse = 0;  // 0: empty
  };
  std::array<Entry, N> entries_;
  uint64_t clock_ = 0;
};
