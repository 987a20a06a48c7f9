#pragma once

#include <cstddef>
#include <vector>

namespace render {

// A colour in sRGB, each channel from 0 to 1.
struct Rgb {
  double r = 0, g = 0, b = 0;
};

// `count` colours for nodes, readable on white (3:1 contrast or more), each chosen as far as
// the palette allows from those before it in a perceptual colour space, so that the first few
// differ most and no two of the first few hundred look alike. Beyond the palette's reach
// (kDistinctColors) the colours start again.
std::vector<Rgb> NodePalette(size_t count);
inline constexpr size_t kDistinctColors = 256;

// a at t = 0 to b at t = 1, channel by channel.
Rgb Mixed(const Rgb& a, const Rgb& b, double t);

inline constexpr Rgb kWhite{1, 1, 1};
inline constexpr Rgb kBlack{0, 0, 0};
// The colours of the x, y and z axes.
inline constexpr Rgb kAxisColors[3] = {{0.85, 0.1, 0.1}, {0.1, 0.6, 0.1}, {0.1, 0.25, 0.9}};

}  // namespace render
