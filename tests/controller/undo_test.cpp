/*
 * Edits controllers inside a hold and checks what undo, redo and cancel bring back. The first edit
 * after Begin stores a controller's state and sets a flag on it, so later edits in that hold add
 * no record; ending the hold clears the flag. Animate mode is on throughout, so the sets leave
 * keys.
 */
#include "controller/control_flags.h"
#include "controller/controller_fixture.h"
#include "hostapi/animate.h"
#include "hostapi/hold.h"

namespace {

using namespace fixture;

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override { AnimateOn(); }
  void TearDown() override {
    AnimateOff();
    // The hold is shared between tests; records left here would upset the next test's UndoCount.
    theHold.Reset();
  }
  static void Set(Control& c, TimeValue t, Matrix3 m) { c.AssignValueAt(t, &m, 1, CTRL_ABSOLUTE); }
};

TEST_F(UndoTest, OneRecordPerHoldUndoesAllItsEdits) {
  LinearTransform c(0);
  Set(c, 100, Translation(1));  // outside a hold: no record
  EXPECT_FALSE(c.TestAFlag(kUndoRecordInHold));
  EXPECT_EQ(theHold.UndoCount(), 0);

  theHold.Begin();
  Set(c, 200, Translation(2));
  EXPECT_TRUE(c.TestAFlag(kUndoRecordInHold));
  Set(c, 300, Translation(3));
  theHold.Accept("two edits");
  EXPECT_FALSE(c.TestAFlag(kUndoRecordInHold)) << "end of hold clears the bit";
  // The keys are at 0, 100, 200 and 300; the one at 0 came with the first set, before the hold,
  // and so survives the undo.
  ASSERT_EQ(c.keys.Count(), 4);

  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(c.keys.Count(), 2);
  EXPECT_EQ(c.keys[1].time, 100);
  EXPECT_EQ(EvaluateAbsolute(c, 300), Translation(1));
  EXPECT_FALSE(c.TestAFlag(kUndoRecordInHold));

  ASSERT_TRUE(theHold.Redo());
  ASSERT_EQ(c.keys.Count(), 4);
  EXPECT_EQ(c.keys[3].value, Translation(3));
  EXPECT_EQ(EvaluateAbsolute(c, 300), Translation(3));
}

TEST_F(UndoTest, TwoControllersInOneHoldPutTwoRecords) {
  LinearTransform a(0);
  SmoothTransform b(0);
  theHold.Begin();
  Set(a, 100, Translation(1));
  Set(b, 100, Translation(2));
  Set(a, 200, Translation(3));
  // Three edits give two records, since the second edit of a finds its record already there.
  EXPECT_EQ(theHold.HeldRecordCount(), 2);
  theHold.Accept("both");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(a.keys.Count(), 0);
  EXPECT_EQ(b.keys.Count(), 0);
}

TEST_F(UndoTest, UndoRestoresTheOutOfRangeTypesOfItsTime) {
  LinearTransform c(0);
  c.SetORT(ORT_OSCILLATE, ORT_AFTER);
  theHold.Begin();
  Set(c, 100, Translation(1));
  // This follows the hold's first edit, so the stored state still has ORT_OSCILLATE.
  c.SetORT(ORT_CYCLE, ORT_AFTER);
  theHold.Accept("edit");
  theHold.Undo();
  EXPECT_EQ(c.GetORT(ORT_AFTER), ORT_OSCILLATE);
}

TEST_F(UndoTest, CancelledHoldRestoresAndKeepsNothing) {
  LinearTransform c(0);
  Set(c, 100, Translation(1));
  theHold.Begin();
  Set(c, 200, Translation(2));
  theHold.Cancel();
  EXPECT_EQ(c.keys.Count(), 2);
  EXPECT_EQ(theHold.UndoCount(), 0);
  EXPECT_FALSE(c.TestAFlag(kUndoRecordInHold));
}

}  // namespace
