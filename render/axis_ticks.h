#pragma once

#include <string>
#include <vector>

#include "hostapi/time_value.h"

namespace render {

// 1, 2 or 5 times a power of ten, the smallest such step of at least `least`.
double NiceStep(double least);

// The multiples of a nice step inside [low, high], at most `most` of them and, where `most`
// allows, at least two.
struct Ticks {
  double step = 1;
  std::vector<double> values;
};
Ticks NiceTicks(double low, double high, int most);

// A tick value with as many decimals as its step needs, and no minus sign on zero.
std::string TickText(double value, double step);

// The frame a tick time falls on, in up to two decimals where it falls between frames.
std::string FrameText(TimeValue t, int ticksPerFrame);

}  // namespace render
