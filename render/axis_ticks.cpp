#include "render/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace render {

double NiceStep(double least) {
  if (!(least > 0) || !std::isfinite(least)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(least)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= least * (1 - 1e-9)) return m * power;
  return 10 * power;
}

Ticks NiceTicks(double low, double high, int most) {
  Ticks ticks;
  if (!(low <= high) || !std::isfinite(high - low) || most < 1) return ticks;
  ticks.step = NiceStep((high - low) / std::max(1, most - 1));
  const double first = std::ceil(low / ticks.step - 1e-9);
  for (double k = first; k * ticks.step <= high + 1e-9 * ticks.step; ++k) {
    if (int(ticks.values.size()) == most) break;  // only when rounding crowds one more in
    ticks.values.push_back(k * ticks.step);
  }
  return ticks;
}

std::string TickText(double value, double step) {
  const int decimals = std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
  if (std::fabs(value) < step * 1e-6) value = 0;
  char text[64];
  if (std::fabs(value) >= 1e6 || (value != 0 && std::fabs(value) < 1e-4))
    std::snprintf(text, sizeof text, "%.3g", value);
  else
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string FrameText(TimeValue t, int ticksPerFrame) {
  if (t % ticksPerFrame == 0) return std::to_string(t / ticksPerFrame);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", double(t) / ticksPerFrame);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  return s;
}

}  // namespace render
