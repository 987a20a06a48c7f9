/*
 * Evaluates a piecewise linear curve that keeps its end values outside its points. The constructor
 * sorts the points once, which the binary search in Evaluate needs, and each evaluation narrows
 * the caller's interval to where the result holds.
 */
#include "hostapi/time_curve.h"

#include <algorithm>

TimeCurve::~TimeCurve() = default;

LinearCurve::LinearCurve(std::vector<std::pair<TimeValue, double>> points)
    : points_(std::move(points)) {
  // Pairs sort by time and then by value, so where two inner points share a time, the larger value
  // applies from that time on.
  std::sort(points_.begin(), points_.end());
}

double LinearCurve::Evaluate(TimeValue t, Interval& valid) const {
  if (points_.empty()) return 0.0;
  if (t <= points_.front().first) {
    valid &= Interval(TIME_NegInfinity, points_.front().first);
    return points_.front().second;
  }
  if (t >= points_.back().first) {
    valid &= Interval(points_.back().first, TIME_PosInfinity);
    return points_.back().second;
  }
  // Picks the first point strictly after t, so the time difference below cannot be zero even when
  // points share a time.
  auto next = std::upper_bound(points_.begin(), points_.end(), t,
                               [](TimeValue x, const auto& p) { return x < p.first; });
  auto prev = next - 1;
  valid &= Interval::Instant(t);
  if (prev->second == next->second) return prev->second;
  // In double: two tick times can lie further apart than a 32-bit difference holds.
  const double u = (double(t) - double(prev->first)) / (double(next->first) - double(prev->first));
  return prev->second + (next->second - prev->second) * u;
}
