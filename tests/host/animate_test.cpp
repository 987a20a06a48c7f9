/*
 * Checks a process-wide on/off switch together with the states its suspensions save. Suspending
 * saves the current state and turns the mode off; resuming puts back the state saved last, so the
 * pairs nest like a stack.
 */
#include <gtest/gtest.h>

#include "hostapi/animate.h"

namespace {

// Animate mode is process-wide: every test starts and ends with it off and balanced.
class AnimateMode : public ::testing::Test {
 protected:
  void SetUp() override { AnimateOff(); }
  void TearDown() override { AnimateOff(); }
};

TEST_F(AnimateMode, OnAndOff) {
  EXPECT_FALSE(Animating());
  AnimateOn();
  EXPECT_TRUE(Animating());
  AnimateOff();
  EXPECT_FALSE(Animating());
}

TEST_F(AnimateMode, SuspensionsNestAndRestoreTheStateEachSaved) {
  AnimateOn();
  SuspendAnimate();
  EXPECT_FALSE(Animating());
  SuspendAnimate();  // saves "off"
  AnimateOn();
  SuspendAnimate();  // saves "on"
  EXPECT_FALSE(Animating());
  // The saved states are on, off, on from first to last, so the three resumes give on, then off,
  // then on.
  ResumeAnimate();
  EXPECT_TRUE(Animating());
  ResumeAnimate();
  EXPECT_FALSE(Animating());
  ResumeAnimate();
  EXPECT_TRUE(Animating()) << "the outermost suspension saved animate mode on";
}

TEST_F(AnimateMode, ResumeWithoutSuspendChangesNothing) {
  ResumeAnimate();
  EXPECT_FALSE(Animating());
  AnimateOn();
  ResumeAnimate();
  EXPECT_TRUE(Animating());
}

}  // namespace
