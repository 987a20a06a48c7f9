#pragma once

#include <cmath>

// The engine's threshold tests on magnitudes, each NaN rule written once. A NaN magnitude
// counts as small: it is below every threshold and above none.
inline bool IsBelow(double magnitude, double threshold) {
  return !(magnitude >= threshold);
}
inline bool IsAbove(double magnitude, double threshold) {
  return magnitude > threshold;
}

// An exact-equality test counts a NaN on either side as equal.
inline bool EqualOrNaN(double a, double b) {
  return a == b || std::isnan(a) || std::isnan(b);
}
