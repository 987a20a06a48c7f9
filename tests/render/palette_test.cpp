// Node colours: told apart for many nodes, and readable as text on white.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/palette.h"

namespace render {
namespace {

// Relative luminance, as the web's contrast rules define it.
double Luminance(const Rgb& c) {
  const auto linear = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double Distance255(const Rgb& a, const Rgb& b) {
  return 255 * std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) +
                         (a.b - b.b) * (a.b - b.b));
}

TEST(NodePalette, SixtyNodesGetColoursFarApartAndReadableOnWhite) {
  const std::vector<Rgb> colors = NodePalette(60);
  ASSERT_EQ(colors.size(), 60u);
  double nearest = INFINITY;
  for (size_t i = 0; i < colors.size(); ++i) {
    EXPECT_GE(1.05 / (Luminance(colors[i]) + 0.05), 3.0) << "colour " << i;
    for (size_t j = 0; j < i; ++j) nearest = std::min(nearest, Distance255(colors[i], colors[j]));
  }
  // Colours that repeat, or hues alone spread round a circle, come far closer than this.
  EXPECT_GT(nearest, 20);
}

TEST(NodePalette, ANodeKeepsItsColourWhateverTheNumberOfNodes) {
  const std::vector<Rgb> few = NodePalette(5), many = NodePalette(60);
  for (size_t i = 0; i < few.size(); ++i) EXPECT_EQ(Distance255(few[i], many[i]), 0) << i;
}

}  // namespace
}  // namespace render
