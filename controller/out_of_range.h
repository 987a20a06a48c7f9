#pragma once

#include <cstdint>

#include "hostapi/time_value.h"

// Time mappings of the out-of-range types over the key range [start, end]. Differences of
// two tick times can exceed 32 bits, so they are formed in 64; every mapped time falls back
// inside the range, so it fits a TimeValue again.

// Cycle: the time moved by whole range lengths into the range; unchanged for a range of
// length 0 or less.
inline TimeValue WrapTime(TimeValue t, TimeValue start, TimeValue end) {
  const int64_t length = int64_t(end) - start;
  if (length <= 0) return t;
  const int64_t r = (int64_t(t) - start) % length;  // truncates toward zero
  return static_cast<TimeValue>(t < start ? r + end : r + start);
}

// Ping-pong: how many range lengths t lies beyond the range, counting a partial one.
inline int64_t PingPongPasses(TimeValue t, TimeValue start, TimeValue end) {
  const int64_t length = int64_t(end) - start;
  if (length <= 0) return 1;
  if (t < start) return (start - int64_t(t)) / length + 1;
  if (t > end) return (int64_t(t) - end) / length + 1;
  return 0;
}

// Ping-pong: wrap, then run backwards on odd passes.
inline TimeValue PingPongTime(TimeValue t, TimeValue start, TimeValue end) {
  const int64_t passes = PingPongPasses(t, start, end);
  const TimeValue wrapped = WrapTime(t, start, end);
  if (passes % 2 == 0) return wrapped;
  return static_cast<TimeValue>(int64_t(start) + end - wrapped);
}

// Relative repeat: how many whole net transforms of the range lie between WrapTime(t) and
// t. Before the range WrapTime lands in (start, end], so a time a whole number of ranges
// before start maps to end and needs one more than the floor of the range count.
inline int64_t RepeatCount(TimeValue t, TimeValue start, TimeValue end) {
  const int64_t length = int64_t(end) - start;
  if (length <= 0) return 1;
  if (t >= start) return (int64_t(t) - start) / length;
  return (int64_t(t) - start) / length - 1;
}
