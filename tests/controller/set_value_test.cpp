/*
 * Assigns values to a transform controller, as whole matrices or as change packets, and checks the
 * keys or the evaluated matrix that result. AssignValueAt takes one pointer for both, and its last
 * argument says whether the value replaces the old one or changes it. Animate mode picks the path:
 * when on, a set away from time 0 leaves a key; when off, no key is made and the constant or the
 * whole animation moves.
 */
#include <numbers>

#include "controller/controller_fixture.h"
#include "hostapi/animate.h"
#include "hostapi/transform_change.h"

namespace {

using namespace fixture;

// Animate mode is host-wide; every test starts and ends with it off.
class SetValueTest : public ::testing::Test {
 protected:
  void TearDown() override { AnimateOff(); }
  void SetAbsolute(Control& c, TimeValue t, Matrix3 m) { c.AssignValueAt(t, &m, 1, CTRL_ABSOLUTE); }
  void SetRelative(Control& c, TimeValue t, TransformChangePacket p) {
    c.AssignValueAt(t, &p, 1, CTRL_RELATIVE);
  }
};

// The first key away from time 0 brings a second one at 0 with the value held until then, here the
// identity. Halfway, at 480 of 960, x is 5 * 480 / 960 = 2.5.
TEST_F(SetValueTest, AnimatingOnAnEmptyControllerKeysBothEnds) {
  AnimateOn();
  LinearTransform c(0);
  SetAbsolute(c, 960, Translation(5));
  ASSERT_EQ(c.keys.Count(), 2);
  EXPECT_EQ(c.keys[0].time, 0);
  EXPECT_EQ(c.keys[0].value, Matrix3(1));
  EXPECT_EQ(c.keys[1].time, 960);
  EXPECT_EQ(c.keys[1].value, Translation(5));
  EXPECT_EQ(c.cacheValidity, Interval::Instant(960));
  EXPECT_NEAR(EvaluateAbsolute(c, 480).m[3][0], 2.5f, 1e-5);
}

TEST_F(SetValueTest, AnimatingAtTimeZeroMakesNoKey) {
  AnimateOn();
  LinearTransform c(0);
  SetAbsolute(c, 0, Translation(5));
  EXPECT_EQ(c.keys.Count(), 0);
  EXPECT_EQ(EvaluateAbsolute(c, 12345), Translation(5)) << "the value set holds for all time";
}

TEST_F(SetValueTest, AnimatingSetsOrInsertsAKey) {
  AnimateOn();
  LinearTransform c(0);
  AddKey(c, 0, Translation(0));
  AddKey(c, 100, Translation(1));
  SetAbsolute(c, 50, Translation(7));
  // Time 100 already has a key, so this overwrites its value; only the set at 50 adds one, giving
  // 3 keys.
  SetAbsolute(c, 100, Translation(9));
  ASSERT_EQ(c.keys.Count(), 3);
  EXPECT_EQ(c.keys[1].value, Translation(7));
  EXPECT_EQ(c.keys[2].value, Translation(9));
}

TEST_F(SetValueTest, OutsideAnimateModeTheWholeAnimationMoves) {
  LinearTransform c(0);
  AddKey(c, 0, Translation(1));
  AddKey(c, 100, Scale(2));
  EvaluateAbsolute(c, 0);  // the host evaluates before it sets
  // The change from Translation(1) to the new value is Translation(0, 3), multiplied onto the
  // right of both keys' values, so the key at 100 moves too.
  SetAbsolute(c, 0, Translation(1, 3));
  ASSERT_EQ(c.keys.Count(), 2);
  EXPECT_MATRIX_NEAR(c.keys[0].value, Translation(1, 3), 1e-6);
  EXPECT_MATRIX_NEAR(c.keys[1].value, Scale(2) * Translation(0, 3), 1e-6);
}

TEST_F(SetValueTest, SetPacketCarriesTheNewValueInItsSecondMatrix) {
  LinearTransform c(0);
  TransformChangePacket p;
  p.command = XFORM_SET;
  // An absolute set also accepts a packet, whose command tells it from a bare matrix; the value is
  // read from axisFrame.
  p.axisFrame = Scale(3);
  c.AssignValueAt(0, &p, 1, CTRL_ABSOLUTE);
  EXPECT_EQ(EvaluateAbsolute(c, 0), Scale(3));
}

TEST_F(SetValueTest, RelativePacketsMoveRotateAndScale) {
  const Matrix3 start = Translation(1, 2, 3);
  TransformChangePacket move;
  move.command = XFORM_MOVE;
  move.frame = Matrix3(1);
  move.axisFrame = Matrix3(1);
  move.vector = Point3(1, 0, 0);

  TransformChangePacket rotate = move;
  rotate.command = XFORM_ROTATE;
  rotate.axis = Point3(0, 0, 1);
  rotate.angle = static_cast<float>(std::numbers::pi / 2);
  rotate.axisFrame = Translation(1, 2, 3);  // about the node's own position

  TransformChangePacket scale = move;
  scale.command = XFORM_SCALE;
  scale.vector = Point3(2, 2, 2);

  TransformChangePacket general = move;
  general.command = 7;
  general.axisFrame = Scale(5);

  struct Case {
    const char* name;
    TransformChangePacket packet;
    Matrix3 expected;
  };
  // The changes go on the right of start. Scaling in the identity frame therefore scales the
  // position too, (1, 2, 3) to (2, 4, 6), and command 7 applies axisFrame itself as the change.
  const Case cases[] = {
      {"move", move, start * Translation(1)},
      {"rotate", rotate, RotationZ(std::numbers::pi / 2) * Translation(1, 2, 3)},
      {"scale", scale, start * Scale(2)},
      {"general", general, start * Scale(5)},
  };
  for (const Case& k : cases) {
    LinearTransform c(0);
    SetAbsolute(c, 0, start);
    SetRelative(c, 0, k.packet);
    EXPECT_MATRIX_NEAR(EvaluateAbsolute(c, 0), k.expected, 1e-6) << k.name;
  }
}

TEST_F(SetValueTest, MoveIsExpressedInTheAxisFrame) {
  LinearTransform c(0);
  TransformChangePacket move;
  move.command = XFORM_MOVE;
  move.frame = Matrix3(1);
  move.axisFrame = RotationZ(std::numbers::pi / 2);
  move.vector = Point3(1, 0, 0);
  SetRelative(c, 0, move);
  // x of the axis frame is the world's y.
  EXPECT_MATRIX_NEAR(EvaluateAbsolute(c, 0), Translation(0, 1, 0), 1e-6);
}

TEST_F(SetValueTest, MultiplierDividesTheSetValueButNotWhenZero) {
  struct Case {
    double multiplier;
    float expectedScale;
  };
  // Only the 3x3 part is divided, 4 / 2 = 2, and the translation stays (1, 2, 3). A multiplier of
  // 0 is not divided by, so the scale stays 4.
  for (const Case& k : {Case{2.0, 2.0f}, Case{0.0, 4.0f}, Case{1.0, 4.0f}}) {
    AnimateOn();
    LinearTransform c(0);
    c.SetMultiplierCurve(std::make_shared<LinearCurve>(
        std::vector<std::pair<TimeValue, double>>{{0, k.multiplier}}));
    Matrix3 value = Scale(4);
    value.SetTrans(Point3(1, 2, 3));
    c.AssignValueAt(100, &value, 1, CTRL_ABSOLUTE);
    ASSERT_EQ(c.keys.Count(), 2);
    EXPECT_NEAR(c.keys[1].value.m[1][1], k.expectedScale, 1e-5) << k.multiplier;
    EXPECT_EQ(c.keys[1].value.GetTrans(), Point3(1, 2, 3));
  }
}

TEST_F(SetValueTest, CycleMapsTheSetTime) {
  AnimateOn();
  LinearTransform c(0);
  AddKey(c, 0, Translation(0));
  AddKey(c, 100, Translation(1));
  c.SetORT(ORT_CYCLE, ORT_AFTER);
  // The keys span 100 ticks, so the new key lands at 250 - 2 * 100 = 50.
  SetAbsolute(c, 250, Translation(8));
  ASSERT_EQ(c.keys.Count(), 3);
  EXPECT_EQ(c.keys[1].time, 50);
  // The last key's own time maps to the first key's.
  SetAbsolute(c, 100, Translation(9));
  EXPECT_EQ(c.keys[0].value, Translation(9));
}

}  // namespace
