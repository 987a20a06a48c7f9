#pragma once

#include <cstdint>

// Flag bits of the track view's key operations.
inline constexpr uint32_t KEY_BEFORE = 0x1;         // AdjacentKeyTime: the nearest key before
inline constexpr uint32_t KEY_AFTER = 0x2;          // AdjacentKeyTime: the nearest key after
inline constexpr uint32_t KEY_SELECTED_ONLY = 0x1;  // GetTimeRange, RemoveKeys, MapKeys
inline constexpr uint32_t KEY_ALL = 0x2;            // RemoveKeys, MapKeys: every key
inline constexpr uint32_t KEY_FOLLOW = 0x4;         // MapKeys: unselected keys follow
inline constexpr uint32_t KEY_BACKWARD = 0x8;       // MapKeys: iterate from the last key
inline constexpr uint32_t HIT_SELECT = 0x1;         // SelectKeysFromHits: select the hits
inline constexpr uint32_t HIT_DESELECT = 0x2;       // SelectKeysFromHits: deselect the hits
inline constexpr uint32_t HIT_CLEAR_ALL = 0x4;      // SelectKeysFromHits: deselect all first
inline constexpr uint32_t HIT_IGNORE = 0x10;        // SelectKeysFromHits: do nothing
inline constexpr uint32_t ADD_SELECT = 0x1;         // AddKeyAtTime: select only the new key
inline constexpr uint32_t ADD_MARK = 0x4;           // AddKeyAtTime: mark the new key
