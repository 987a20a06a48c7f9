/*
 * Keeps a span of ticks as two inclusive ends and narrows it by intersection, so ranges can be
 * combined one after another with &=. FOREVER leaves an ordered operand unchanged, while NEVER
 * makes every result empty.
 */
#pragma once

#include "hostapi/time_value.h"

// A closed range of ticks. Both ends at TIME_NegInfinity is the empty interval, which
// contains no time at all (not even TIME_NegInfinity).
class Interval {
 public:
  constexpr Interval() = default;  // empty
  // The ends are not checked or swapped: with start above end, Empty() is false yet InInterval()
  // accepts no time.
  constexpr Interval(TimeValue start, TimeValue end) : start_(start), end_(end) {}

  static constexpr Interval Never() { return {}; }
  static constexpr Interval Forever() { return {TIME_NegInfinity, TIME_PosInfinity}; }
  // At TIME_NegInfinity this equals Never().
  static constexpr Interval Instant(TimeValue t) { return {t, t}; }

  constexpr TimeValue Start() const { return start_; }
  constexpr TimeValue End() const { return end_; }
  constexpr void Set(TimeValue start, TimeValue end) {
    start_ = start;
    end_ = end;
  }
  constexpr void SetEmpty() { *this = Never(); }
  constexpr void SetInfinite() { *this = Forever(); }
  constexpr void SetInstant(TimeValue t) { *this = Instant(t); }

  constexpr bool Empty() const { return start_ == TIME_NegInfinity && end_ == TIME_NegInfinity; }
  constexpr bool InInterval(TimeValue t) const { return !Empty() && start_ <= t && t <= end_; }

  // Intersection; disjoint or empty operands give the empty interval.
  constexpr Interval operator&(const Interval& b) const {
    if (Empty() || b.Empty()) return Never();
    const TimeValue s = start_ > b.start_ ? start_ : b.start_;
    const TimeValue e = end_ < b.end_ ? end_ : b.end_;
    // Touching ends still overlap: [0, 10] & [10, 20] gives [10, 10], but with [11, 20] s is 11, e
    // is 10 and the result is empty.
    return s > e ? Never() : Interval(s, e);
  }
  constexpr Interval& operator&=(const Interval& b) { return *this = *this & b; }
  friend constexpr bool operator==(const Interval&, const Interval&) = default;

 private:
  TimeValue start_ = TIME_NegInfinity;
  TimeValue end_ = TIME_NegInfinity;
};
static_assert(sizeof(Interval) == 8);

inline constexpr Interval NEVER = Interval::Never();
inline constexpr Interval FOREVER = Interval::Forever();
