/*
 * Checks the matrix and the validity interval that come out of EvaluateAt, on linear controllers
 * and, in one test, on smooth ones. Keys go straight into the table with the cache emptied, so the
 * first evaluation has to compute its value. The tests then vary what lies around the keys: the
 * out-of-range type on either side, the multiplier and ease curves, and the absolute or relative
 * method. Results are compared exactly where two routes must give the same matrix, and with a
 * small tolerance where a value is interpolated.
 */
#include <memory>
#include <string>

#include "controller/control_flags.h"
#include "controller/controller_fixture.h"

namespace {

using namespace fixture;

// Keys at 0 and 100 ticks moving along x from 0 to 1: the value at t is a translation t/100.
class TwoKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddKey(c, 0, Translation(0));
    AddKey(c, 100, Translation(1));
  }
  // Row 3 of a Matrix3 is its translation, so element [3][0] is x.
  float XAt(TimeValue t) { return EvaluateAbsolute(c, t).m[3][0]; }
  CountingLinear c{0};
};

TEST(Evaluation, FreshControllerIsIdentityForAllTime) {
  LinearTransform c(0);
  for (TimeValue t : {TIME_NegInfinity, -5, 0, 1234567, TIME_PosInfinity}) {
    Interval valid;
    EXPECT_EQ(EvaluateAbsolute(c, t, &valid), Matrix3(1));
    EXPECT_EQ(valid, FOREVER);
  }
}

// With no out-of-range type set, the validity runs from the end key to the infinite end of time
// and includes the key's own tick.
TEST(Evaluation, HoldsEndKeysOutsideTheRange) {
  LinearTransform c(0);
  AddKey(c, 0, Translation(1));
  AddKey(c, 4800, Translation(2));
  Interval valid;
  EXPECT_EQ(EvaluateAbsolute(c, -100, &valid), Translation(1));
  EXPECT_EQ(valid, Interval(TIME_NegInfinity, 0));
  EXPECT_EQ(EvaluateAbsolute(c, 9600, &valid), Translation(2));
  EXPECT_EQ(valid, Interval(4800, TIME_PosInfinity));
}

// The counter is cumulative, so the order of the steps matters: the hit on key 100 leaves it at 0,
// the first evaluation at 25 makes it 1, and the repeat must not raise it.
TEST_F(TwoKeyTest, ExactKeyHitSkipsTheScheme) {
  Interval valid;
  EXPECT_EQ(EvaluateAbsolute(c, 100, &valid), Translation(1));
  EXPECT_EQ(valid, Interval::Instant(100));
  EXPECT_EQ(c.segmentEvaluations, 0);
  EXPECT_NEAR(XAt(25), 0.25f, 1e-6);
  EXPECT_EQ(c.segmentEvaluations, 1);
  EXPECT_NEAR(XAt(25), 0.25f, 1e-6);
  EXPECT_EQ(c.segmentEvaluations, 1) << "a second evaluation at one time uses the cache";
}

TEST_F(TwoKeyTest, OutOfRangeTimeMappings) {
  struct Case {
    int type;
    TimeValue t;
    TimeValue mappedTo;
  };
  // The range is 100 ticks long. Cycle and loop shift by whole ranges: 250 - 200 = 50 and -30 +
  // 100 = 70. Oscillate runs odd ranges backwards: 130 gives 200 - 130 = 70, while 230 lies in an
  // even range and gives 30.
  const Case cases[] = {
      {ORT_CYCLE, 250, 50},      {ORT_CYCLE, -30, 70},     {ORT_LOOP, 250, 50},
      {ORT_OSCILLATE, 130, 70},  {ORT_OSCILLATE, 230, 30}, {ORT_OSCILLATE, -30, 30},
      {ORT_OSCILLATE, -130, 70},
  };
  for (const Case& k : cases) {
    c.SetORT(k.type, ORT_BEFORE);
    c.SetORT(k.type, ORT_AFTER);
    Interval valid;
    const Matrix3 mapped = EvaluateAbsolute(c, k.mappedTo);
    EXPECT_EQ(EvaluateAbsolute(c, k.t, &valid), mapped) << "type " << k.type << " t " << k.t;
    EXPECT_EQ(valid, Interval::Instant(k.t));
  }
}

TEST_F(TwoKeyTest, RelativeRepeatComposesWholeRanges) {
  c.SetORT(ORT_RELATIVE_REPEAT, ORT_BEFORE);
  c.SetORT(ORT_RELATIVE_REPEAT, ORT_AFTER);
  // wrapped position + k whole ranges of the net move, k rounded toward minus infinity
  const std::pair<TimeValue, float> cases[] = {{250, 2.5f},   {-30, -0.3f},  {-130, -1.3f},
                                               {-99, -0.99f}, {-100, -1.0f}, {-200, -2.0f},
                                               {50, 0.5f},    {1000, 10.0f}};
  // For -130 the wrapped position is 70 and k is -2, so x = 0.7 - 2 = -1.3. Rounding k toward zero
  // would give -0.3 instead.
  for (auto [t, x] : cases) EXPECT_NEAR(XAt(t), x, 2e-6) << "t " << t;
}

// A flat end key leaves the range's net transform without an inverse (and before the range
// without any power): the range repeats as it is, as cycle repeats it, in both classes.
TEST(Evaluation, RelativeRepeatWithAFlatEndKeyRepeatsWithoutAccumulating) {
  // The zero y scale makes the determinant 0, which is what rules out an inverse.
  const Matrix3 flat = ScaleMatrix(Point3(1, 0, 1)) * Translation(1, 2, 3);
  const Matrix3 turned = RotationZ(0.5) * Translation(2, 0, 0);
  for (int flatKey : {0, 2}) {
    for (bool smooth : {false, true}) {
      SCOPED_TRACE(std::string(flatKey == 0 ? "first" : "last") + " key flat, " +
                   (smooth ? "Smooth" : "Linear"));
      std::unique_ptr<MatrixKeyControl> repeat, cycle;
      if (smooth) {
        repeat = std::make_unique<SmoothTransform>(0);
        cycle = std::make_unique<SmoothTransform>(0);
      } else {
        repeat = std::make_unique<LinearTransform>(0);
        cycle = std::make_unique<LinearTransform>(0);
      }
      // Both controllers get identical keys, so the cycling one serves as the reference and an
      // accumulated net move would show up as a difference.
      for (MatrixKeyControl* c : {repeat.get(), cycle.get()}) {
        AddKey(*c, 0, flatKey == 0 ? flat : Translation(1));
        AddKey(*c, 100, turned);
        AddKey(*c, 200, flatKey == 2 ? flat : Scale(2));
      }
      for (int side : {ORT_BEFORE, ORT_AFTER}) {
        repeat->SetORT(ORT_RELATIVE_REPEAT, side);
        cycle->SetORT(ORT_CYCLE, side);
      }
      // The range is 200 ticks long and the times reach several ranges out on both sides: -430
      // wraps to 170 and 1070 wraps to 70.
      for (TimeValue t : {-430, -250, -30, 230, 450, 1070}) {
        EXPECT_EQ(EvaluateAbsolute(*repeat, t), EvaluateAbsolute(*cycle, t)) << "t " << t;
      }
    }
  }
}

// The slope is 1 per 100 ticks, so 50 ticks beyond either key adds or subtracts 0.5.
TEST_F(TwoKeyTest, LinearExtrapolationContinuesTheEndSegments) {
  c.SetORT(ORT_LINEAR, ORT_BEFORE);
  c.SetORT(ORT_LINEAR, ORT_AFTER);
  EXPECT_NEAR(XAt(150), 1.5f, 1e-6);
  EXPECT_NEAR(XAt(-50), -0.5f, 1e-6);
}

// The value starts as a scale of 3 because a start at identity could not tell an untouched matrix
// from one reset to identity.
TEST_F(TwoKeyTest, IdentityTypeLeavesTheCallersValue) {
  c.SetORT(ORT_IDENTITY, ORT_AFTER);
  Matrix3 value = Scale(3);
  Interval valid = FOREVER;
  c.EvaluateAt(500, &value, valid, CTRL_ABSOLUTE);
  EXPECT_EQ(value, Scale(3));
  c.EvaluateAt(500, &value, valid, CTRL_RELATIVE);
  EXPECT_EQ(value, Scale(3));
}

TEST_F(TwoKeyTest, UnknownTypeEvaluatesNothing) {
  c.SetORT(0, ORT_AFTER);  // the three bits hold 0 to 7, and 0 is no type
  Matrix3 value = Scale(3);
  Interval valid = FOREVER;
  c.EvaluateAt(500, &value, valid, CTRL_ABSOLUTE);
  EXPECT_EQ(value, Scale(3));
}

// Cycling would map 250 to 50 and give x = 0.5; with the bit set the last key is held, giving x =
// 1.
TEST_F(TwoKeyTest, SwitchOffBitIgnoresTheTypes) {
  c.SetORT(ORT_CYCLE, ORT_AFTER);
  c.SetAFlag(kOutOfRangeTypesOff);
  Interval valid;
  EXPECT_EQ(EvaluateAbsolute(c, 250, &valid), Translation(1));
}

// The key's matrix goes on the left, so it applies before the caller's: the move of 1 is doubled
// to x = 2. The opposite order would leave x at 1.
TEST_F(TwoKeyTest, RelativeMethodComposesWithTheCallersValue) {
  Matrix3 parent = Scale(2);
  Interval valid = FOREVER;
  c.EvaluateAt(100, &parent, valid, CTRL_RELATIVE);
  EXPECT_EQ(parent, Translation(1) * Scale(2));
}

TEST_F(TwoKeyTest, ReferenceChangedEmptiesTheCache) {
  // Fills the cache first; AddKey leaves it empty, so without this the final check would pass even
  // if the message did nothing.
  XAt(30);
  PartID part = PART_ALL;
  EXPECT_EQ(c.ReferenceChanged(FOREVER, nullptr, part, REFMSG_CHANGE), REF_SUCCEED);
  EXPECT_TRUE(c.cacheValidity.Empty());
}

// A multiplier of 0.5 acts as an exponent: the scale of 4 becomes 4^0.5 = 2, while the translation
// stays exactly as keyed.
TEST(Evaluation, MultiplierRaisesTheLinearPartOnly) {
  LinearTransform c(0);
  Matrix3 key = Scale(4);
  key.SetTrans(Point3(1, 2, 3));
  AddKey(c, 0, key);
  c.SetMultiplierCurve(std::make_shared<LinearCurve>(
      std::vector<std::pair<TimeValue, double>>{{0, 0.5}, {100, 0.5}}));
  Interval valid;
  const Matrix3 m = EvaluateAbsolute(c, 50, &valid);
  EXPECT_NEAR(m.m[0][0], 2.0f, 1e-5);
  EXPECT_NEAR(m.m[2][2], 2.0f, 1e-5);
  EXPECT_EQ(m.GetTrans(), Point3(1, 2, 3));
  EXPECT_EQ(valid, Interval::Instant(50)) << "the curve narrows the validity";
}

// The curve maps t to t + 50, so time 0 reads the keys at 50 and time 25 reads them at 75.
TEST(Evaluation, EaseCurveMovesTheTime) {
  CountingLinear c(0);
  AddKey(c, 0, Translation(0));
  AddKey(c, 100, Translation(1));
  c.SetEaseCurve(std::make_shared<LinearCurve>(
      std::vector<std::pair<TimeValue, double>>{{0, 50}, {1000, 1050}}));
  EXPECT_NEAR(EvaluateAbsolute(c, 0).m[3][0], 0.5f, 1e-6);
  EXPECT_NEAR(EvaluateAbsolute(c, 25).m[3][0], 0.75f, 1e-6);
}

// The keys sit one tick inside the two ends of time, so the distance between them is too large for
// a TimeValue. The evaluated time is one tick past the last key and reflects to one tick before
// it, where x is still about 1.
TEST(Evaluation, WrapDoesNotOverflowAcrossTheWholeTimeRange) {
  LinearTransform c(0);
  AddKey(c, TIME_NegInfinity + 1, Translation(0));
  AddKey(c, TIME_PosInfinity - 1, Translation(1));
  c.SetORT(ORT_OSCILLATE, ORT_AFTER);
  const Matrix3 m = EvaluateAbsolute(c, TIME_PosInfinity);
  EXPECT_NEAR(m.m[3][0], 1.0f, 1e-6);
}

}  // namespace
