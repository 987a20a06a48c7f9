#pragma once

// Comparing engine results with stored ones by their bits, for the corpus test and writer.

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "hostapi/matrix3.h"

namespace corpus {

inline uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

// Distance in float steps on the ordered line of floats; -1 when either is NaN.
inline int64_t UlpDistance(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return -1;
  auto ordered = [](float f) {
    const int64_t i = std::bit_cast<int32_t>(f);
    return i < 0 ? INT64_C(-2147483648) - i : i;
  };
  const int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

struct Mismatches {
  std::size_t results = 0;
  int64_t maxUlps = 0;
  bool nanChanged = false;
  std::string first;
};

inline void Compare(const Matrix3& expected, const Matrix3& actual, const std::string& where,
                    Mismatches& out) {
  bool differs = false;
  for (int k = 0; k < 12; ++k) {
    const float e = expected.m[k / 3][k % 3];
    const float a = actual.m[k / 3][k % 3];
    if (Bits(e) == Bits(a)) continue;
    differs = true;
    const int64_t d = UlpDistance(e, a);
    if (d < 0) out.nanChanged = true;
    if (d > out.maxUlps) out.maxUlps = d;
    if (out.first.empty()) {
      std::ostringstream s;
      s.precision(9);
      s << where << ", element " << k << ": stored " << e << ", computed " << a;
      out.first = s.str();
    }
  }
  if (differs) ++out.results;
}

}  // namespace corpus
