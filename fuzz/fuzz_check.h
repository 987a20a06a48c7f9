#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "hostapi/matrix3.h"

// A broken invariant: prints what and where, then aborts, so that the fuzzer keeps the input
// and a replay of it fails the same way.
[[noreturn]] void FuzzFailure(const char* file, int line, const char* what);

#define FUZZ_CHECK(condition, what)                          \
  do {                                                       \
    if (!(condition)) FuzzFailure(__FILE__, __LINE__, what); \
  } while (0)

// Bit-for-bit equality, flags word included; a NaN equals a NaN with the same bits.
inline bool SameBits(const Matrix3& a, const Matrix3& b) {
  return std::memcmp(&a, &b, sizeof(Matrix3)) == 0;
}

inline bool SameBits(const std::vector<Matrix3>& a, const std::vector<Matrix3>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Matrix3)) == 0);
}
