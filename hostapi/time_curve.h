#pragma once

#include <utility>
#include <vector>

#include "hostapi/host_export.h"
#include "hostapi/interval.h"

// A scalar curve over time, as the host's ease and multiplier curves are.
class HOST_API TimeCurve {
 public:
  virtual ~TimeCurve();
  // The value at t; narrows `valid` to the times around t over which it holds.
  virtual double Evaluate(TimeValue t, Interval& valid) const = 0;
};

// Straight lines between (time, value) points, constant before the first and after the last.
class HOST_API LinearCurve : public TimeCurve {
 public:
  explicit LinearCurve(std::vector<std::pair<TimeValue, double>> points);
  double Evaluate(TimeValue t, Interval& valid) const override;

 private:
  std::vector<std::pair<TimeValue, double>> points_;  // sorted by time
};
