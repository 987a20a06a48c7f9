/*
 * Checks time intervals that include both of their ends, and the special values NEVER (empty) and
 * FOREVER (all times). Tables of cases drive the containment and intersection tests, and Show
 * names the failing intervals in the messages. An intersection without common times must come out
 * equal to NEVER, so emptiness has one form that == can compare.
 */
#include <gtest/gtest.h>

#include <string>

#include "hostapi/interval.h"

namespace {

constexpr TimeValue kMin = TIME_NegInfinity;
constexpr TimeValue kMax = TIME_PosInfinity;

std::string Show(const Interval& i) {
  // Printed as a word, since the ends of NEVER would otherwise read like a single very early
  // instant.
  if (i.Empty()) return "empty";
  return "[" + std::to_string(i.Start()) + ", " + std::to_string(i.End()) + "]";
}

TEST(Interval, SpecialIntervalsHaveTheirEnds) {
  // The cast turns the unsigned pattern into the most negative 32-bit time, -2147483648.
  EXPECT_EQ(NEVER.Start(), static_cast<TimeValue>(0x80000000u));
  EXPECT_EQ(NEVER.End(), static_cast<TimeValue>(0x80000000u));
  EXPECT_EQ(FOREVER.Start(), static_cast<TimeValue>(0x80000000u));
  EXPECT_EQ(FOREVER.End(), 0x7fffffff);
  EXPECT_EQ(Interval(), NEVER);
  EXPECT_TRUE(NEVER.Empty());
  EXPECT_FALSE(FOREVER.Empty());
  EXPECT_EQ(Interval::Instant(-7), Interval(-7, -7));
}

struct ContainsCase {
  Interval interval;
  TimeValue t;
  bool inside;
};

TEST(Interval, InIntervalIncludesBothEnds) {
  // NEVER starts and ends at the same value, so a bare start <= t <= end would accept that one
  // time; emptiness has to be decided first.
  const ContainsCase cases[] = {
      {NEVER, 0, false},
      {NEVER, kMin, false},
      {NEVER, kMax, false},
      {FOREVER, kMin, true},
      {FOREVER, 0, true},
      {FOREVER, kMax, true},
      {Interval(10, 20), 10, true},
      {Interval(10, 20), 20, true},
      {Interval(10, 20), 9, false},
      {Interval(10, 20), 21, false},
      {Interval::Instant(5), 5, true},
      {Interval::Instant(5), 4, false},
      {Interval::Instant(5), 6, false},
      {Interval(kMin, 0), kMin, true},
  };
  for (const ContainsCase& c : cases)
    EXPECT_EQ(c.interval.InInterval(c.t), c.inside) << Show(c.interval) << " at " << c.t;
}

struct IntersectionCase {
  Interval a;
  Interval b;
  Interval expected;
};

TEST(Interval, IntersectionKeepsTheCommonTimes) {
  // Ranges that meet at 100 share that instant because ends are included, while a start of 101
  // shares nothing. Taking the later start and the earlier end would then give [101, 100], which
  // must become NEVER.
  const IntersectionCase cases[] = {
      {Interval(0, 100), Interval(50, 200), Interval(50, 100)},
      {Interval(0, 100), Interval(20, 30), Interval(20, 30)},
      {Interval(0, 100), Interval(100, 200), Interval::Instant(100)},
      {Interval(0, 100), Interval(101, 200), NEVER},
      {Interval(-50, -10), Interval(10, 50), NEVER},
      {Interval(0, 100), FOREVER, Interval(0, 100)},
      {FOREVER, FOREVER, FOREVER},
      {NEVER, FOREVER, NEVER},
      {NEVER, NEVER, NEVER},
      {Interval::Instant(5), Interval(0, 10), Interval::Instant(5)},
      {Interval::Instant(5), Interval::Instant(6), NEVER},
      {Interval(kMin, 0), Interval(0, kMax), Interval::Instant(0)},
      {Interval(kMin, 0), Interval(kMin, -10), Interval(kMin, -10)},
  };
  for (const IntersectionCase& c : cases) {
    EXPECT_EQ(c.a & c.b, c.expected) << Show(c.a) << " & " << Show(c.b);
    EXPECT_EQ(c.b & c.a, c.expected) << Show(c.b) << " & " << Show(c.a);
    // The compound form works on a copy, so c.a stays intact for the message.
    Interval narrowed = c.a;
    narrowed &= c.b;
    EXPECT_EQ(narrowed, c.expected) << Show(c.a) << " &= " << Show(c.b);
  }
}

TEST(Interval, DisjointIntersectionContainsNoTime) {
  const Interval none = Interval(0, 10) & Interval(20, 30);
  // The probes cover the gap between the operands, their facing ends, and both extremes of the
  // time range.
  for (TimeValue t : {kMin, TimeValue{0}, TimeValue{10}, TimeValue{15}, TimeValue{20}, kMax})
    EXPECT_FALSE(none.InInterval(t)) << t;
}

}  // namespace
