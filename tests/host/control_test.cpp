/*
 * Checks how a control maps a time through an optional ease curve, reads a factor from an optional
 * multiplier curve, and packs its two out-of-range types into one flag word. Both curve calls take
 * a validity interval by reference and may only shrink it to the span where their result holds.
 * The two curves are independent, so each test also makes sure that the other call is unaffected.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hostapi/control.h"

namespace {

std::string Show(const Interval& i) {
  if (i.Empty()) return "empty";
  return "[" + std::to_string(i.Start()) + ", " + std::to_string(i.End()) + "]";
}

TEST(ControlCurves, WithoutCurvesTimeAndValidityAreUntouched) {
  Control control;
  for (const Interval& given : {FOREVER, Interval(10, 20), NEVER}) {
    for (TimeValue t : {TimeValue{0}, TimeValue{-5000}, TimeValue{15}, TIME_PosInfinity}) {
      // A fresh copy for each time, since both calls may narrow the interval in place.
      Interval valid = given;
      EXPECT_EQ(control.ApplyEase(t, valid), t);
      EXPECT_EQ(control.GetMultVal(t, valid), 1.0f);
      EXPECT_EQ(valid, given) << Show(given) << " at " << t;
    }
  }
}

// One lookup: the time asked for, the validity passed in, the curve's value there and the validity
// expected back. Between two points the value changes with time, so only that instant stays valid.
// At or beyond an end point the value is constant, so validity is cut to that side: -10 within
// [-50, 50] leaves [-50, 0].
struct CurveCase {
  TimeValue t;
  Interval given;
  double value;
  Interval narrowed;
};

// Curve through (0, 0) and (4800, 9600): doubles the time between its points.
const CurveCase kEaseCases[] = {
    {2400, FOREVER, 4800, Interval::Instant(2400)},
    {1200, Interval(0, 3000), 2400, Interval::Instant(1200)},
    {-100, FOREVER, 0, Interval(TIME_NegInfinity, 0)},
    {-10, Interval(-50, 50), 0, Interval(-50, 0)},
    {0, FOREVER, 0, Interval(TIME_NegInfinity, 0)},
    {6000, FOREVER, 9600, Interval(4800, TIME_PosInfinity)},
};

TEST(ControlCurves, EaseCurveGivesTheEasedTimeAndNarrowsValidity) {
  Control control;
  control.SetEaseCurve(std::make_shared<LinearCurve>(
      std::vector<std::pair<TimeValue, double>>{{0, 0.0}, {4800, 9600.0}}));
  for (const CurveCase& c : kEaseCases) {
    Interval valid = c.given;
    EXPECT_EQ(control.ApplyEase(c.t, valid), static_cast<TimeValue>(c.value)) << "at " << c.t;
    EXPECT_EQ(valid, c.narrowed) << "at " << c.t << ", got " << Show(valid);
    Interval multValid = c.given;
    EXPECT_EQ(control.GetMultVal(c.t, multValid), 1.0f) << "the ease curve is no multiplier";
    EXPECT_EQ(multValid, c.given);
  }
  // A null pointer removes the curve, and time and validity pass through unchanged again.
  control.SetEaseCurve(nullptr);
  Interval valid = FOREVER;
  EXPECT_EQ(control.ApplyEase(2400, valid), 2400);
  EXPECT_EQ(valid, FOREVER);
}

// Curve through (0, 1) and (100, 3).
const CurveCase kMultiplierCases[] = {
    {25, FOREVER, 1.5, Interval::Instant(25)},
    {50, Interval(40, 60), 2.0, Interval::Instant(50)},
    {-1, FOREVER, 1.0, Interval(TIME_NegInfinity, 0)},
    {200, Interval(150, 300), 3.0, Interval(150, 300)},
    {100, FOREVER, 3.0, Interval(100, TIME_PosInfinity)},
};

TEST(ControlCurves, MultiplierCurveGivesItsValueAndNarrowsValidity) {
  Control control;
  // The points are given in descending time order on purpose: the curve has to order them itself.
  // At 25 it then gives 1 + 2 * 25 / 100 = 1.5.
  control.SetMultiplierCurve(std::make_shared<LinearCurve>(
      std::vector<std::pair<TimeValue, double>>{{100, 3.0}, {0, 1.0}}));
  for (const CurveCase& c : kMultiplierCases) {
    Interval valid = c.given;
    EXPECT_EQ(control.GetMultVal(c.t, valid), static_cast<float>(c.value)) << "at " << c.t;
    EXPECT_EQ(valid, c.narrowed) << "at " << c.t << ", got " << Show(valid);
    Interval easeValid = c.given;
    EXPECT_EQ(control.ApplyEase(c.t, easeValid), c.t) << "the multiplier does not ease";
    EXPECT_EQ(easeValid, c.given);
  }
}

// The flag bits expected for a type on one side. The type is shifted left by 5 for before and by 8
// for after, so type 5 gives 0xa0 or 0x500.
struct OrtCase {
  int type;
  int side;
  uint32_t bits;
};

TEST(ControlOutOfRange, EachSideKeepsItsTypeInItsOwnBits) {
  const OrtCase cases[] = {{1, ORT_BEFORE, 0x20}, {5, ORT_BEFORE, 0xa0}, {7, ORT_BEFORE, 0xe0},
                           {0, ORT_BEFORE, 0x00}, {1, ORT_AFTER, 0x100}, {5, ORT_AFTER, 0x500},
                           {7, ORT_AFTER, 0x700}, {0, ORT_AFTER, 0x000}};
  const uint32_t ortBits = ORT_BEFORE_BITS | ORT_AFTER_BITS;
  for (const OrtCase& c : cases) {
    const int otherSide = c.side == ORT_BEFORE ? ORT_AFTER : ORT_BEFORE;
    Control control;
    control.aflag = ~ortBits;  // every other bit set: none may change
    control.SetORT(3, otherSide);
    // Type 6 followed by type 1 would read back as 7 if the bits were merely or-ed in, and type 0
    // would leave the 6 standing.
    control.SetORT(6, c.side);  // replaced, not combined, by the next call
    const uint32_t before = control.aflag;
    control.SetORT(c.type, c.side);
    const uint32_t sideBits = c.side == ORT_BEFORE ? ORT_BEFORE_BITS : ORT_AFTER_BITS;
    EXPECT_EQ(control.aflag & sideBits, c.bits) << "type " << c.type << " side " << c.side;
    // Covers the other side's type as well as the unrelated flags.
    EXPECT_EQ(control.aflag & ~sideBits, before & ~sideBits);
    EXPECT_EQ(control.GetORT(c.side), c.type);
    EXPECT_EQ(control.GetORT(otherSide), 3);
  }
}

}  // namespace
