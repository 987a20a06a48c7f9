#include "render/palette.h"

#include <algorithm>
#include <cmath>

namespace render {
namespace {

struct Lab {
  double l, a, b;
};

// Lightness counts half: colours that differ only in lightness are easily taken for one
// another in thin lines, and a palette spread by hue reads better on white.
double Squared(const Lab& p, const Lab& q) {
  return 0.25 * (p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b);
}

double Encoded(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// The linear sRGB of an Oklab colour; false when it lies outside the sRGB gamut.
bool LinearRgbOf(const Lab& c, Rgb& linear) {
  const double l = std::pow(c.l + 0.3963377774 * c.a + 0.2158037573 * c.b, 3);
  const double m = std::pow(c.l - 0.1055613458 * c.a - 0.0638541728 * c.b, 3);
  const double s = std::pow(c.l - 0.0894841775 * c.a - 1.2914855480 * c.b, 3);
  linear = {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
  for (double v : {linear.r, linear.g, linear.b})
    if (v < 0 || v > 1) return false;
  return true;
}

// Oklab colours on a grid that are in gamut, clearly coloured (not grey) and dark enough for
// text on white: relative luminance at most 0.3, a contrast of 3:1.
std::vector<Lab> Candidates(std::vector<Rgb>& encoded) {
  std::vector<Lab> labs;
  for (double l = 0.45; l <= 0.661; l += 0.03)
    for (double a = -0.24; a <= 0.241; a += 0.015)
      for (double b = -0.24; b <= 0.241; b += 0.015) {
        const Lab c{l, a, b};
        const double chroma = std::hypot(a, b);
        Rgb linear;
        if (chroma < 0.1 || chroma > 0.22 || !LinearRgbOf(c, linear)) continue;
        if (0.2126 * linear.r + 0.7152 * linear.g + 0.0722 * linear.b > 0.3) continue;
        labs.push_back(c);
        encoded.push_back({Encoded(linear.r), Encoded(linear.g), Encoded(linear.b)});
      }
  return labs;
}

}  // namespace

// Farthest-point picking: each colour is the candidate farthest from every colour picked
// before it, starting from a mid blue.
std::vector<Rgb> NodePalette(size_t count) {
  std::vector<Rgb> encoded;
  const std::vector<Lab> labs = Candidates(encoded);
  const Lab blue{0.5, -0.03, -0.15};
  size_t next = 0;
  for (size_t i = 1; i < labs.size(); ++i)
    if (Squared(labs[i], blue) < Squared(labs[next], blue)) next = i;
  std::vector<double> nearest(labs.size(), INFINITY);
  std::vector<Rgb> picked;
  while (picked.size() < std::min(count, kDistinctColors)) {
    picked.push_back(encoded[next]);
    for (size_t i = 0; i < labs.size(); ++i)
      nearest[i] = std::min(nearest[i], Squared(labs[i], labs[next]));
    next = size_t(std::max_element(nearest.begin(), nearest.end()) - nearest.begin());
  }
  for (size_t i = picked.size(); i < count; ++i) picked.push_back(picked[i % kDistinctColors]);
  return picked;
}

Rgb Mixed(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

}  // namespace render
