#pragma once

#include <cstdint>

// Bits of the host flag word that the key controller uses.
inline constexpr uint32_t kUndoRecordInHold = 0x1000;  // this hold already has our record
inline constexpr uint32_t kHostCacheFlag = 0x2000;  // the host's; cleared when the cache is rebuilt
inline constexpr uint32_t kOutOfRangeTypesOff = 0x100000;
