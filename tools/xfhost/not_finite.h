#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "hostapi/matrix3.h"

// Whether any of the 12 numbers is NaN or infinite.
inline bool IsNotFinite(const Matrix3& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (!std::isfinite(m.m[r][c])) return true;
  return false;
}

// Non-finite results are written as they are; one warning at the end says how many there were
// and where the first was (`first`: "line 12", "time 50 of node \"n\"").
inline void WarnNotFinite(const char* command, long long count, const std::string& first) {
  if (count == 0) return;
  std::fprintf(stderr, "xfhost %s: warning: %lld result%s not finite; the first at %s\n", command,
               count, count == 1 ? " is" : "s are", first.c_str());
}
