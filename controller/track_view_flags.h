#pragma once

#include <cstdint>

// Flag bits of the track view's drawing and hit testing.
inline constexpr uint32_t DRAW_SHOW_SELECTED = 0x1;   // DrawKeys: selected keys in white
inline constexpr uint32_t HIT_SELECTED_ONLY = 0x1;    // HitTestKeys: skip unselected keys
inline constexpr uint32_t HIT_UNSELECTED_ONLY = 0x2;  // HitTestKeys: skip selected keys
inline constexpr uint32_t HIT_FIRST_ONLY = 0x4;       // HitTestKeys: stop at the first hit
