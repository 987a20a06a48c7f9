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

namespace {

// The nice step below `step`: 5 to 2, 2 to 1, 1 to 0.5.
double SmallerStep(double step) {
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double m = step / power;
  return m > 4 ? 2 * power : m > 1.5 ? power : power / 2;
}

std::vector<double> MultiplesWithin(double low, double high, double step, int most) {
  std::vector<double> values;
  for (double k = std::ceil(low / step - 1e-9); k * step <= high + 1e-9 * step; ++k) {
    if (int(values.size()) == most) break;  // only when rounding crowds one more in
    values.push_back(k * step);
  }
  return values;
}

}  // namespace

Ticks NiceTicks(double low, double high, int most) {
  Ticks ticks;
  if (!(low <= high) || !std::isfinite(high - low) || most < 1) return ticks;
  ticks.step = NiceStep((high - low) / std::max(1, most - 1));
  ticks.values = MultiplesWithin(low, high, ticks.step, most);
  // A step as wide as the interval may leave one tick in it, or none: take smaller ones
  // until two fit, which they do within a few steps.
  for (int tries = 0; tries < 4 && high > low && ticks.values.size() < 2 && most >= 2; ++tries) {
    ticks.step = SmallerStep(ticks.step);
    ticks.values = MultiplesWithin(low, high, ticks.step, most);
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
