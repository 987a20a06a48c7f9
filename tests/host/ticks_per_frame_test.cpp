/*
 * Checks the process-wide frame length: it starts at 160, takes 80, and ignores 0 and -160.
 */
#include <gtest/gtest.h>

#include "hostapi/time_value.h"

namespace {

TEST(TicksPerFrame, DefaultsTo160AndTakesOnlyPositiveValues) {
  EXPECT_EQ(GetTicksPerFrame(), 160);
  SetTicksPerFrame(80);
  EXPECT_EQ(GetTicksPerFrame(), 80);
  for (int rejected : {0, -160}) {
    SetTicksPerFrame(rejected);
    EXPECT_EQ(GetTicksPerFrame(), 80) << rejected;
  }
  // The setting outlives the test, so the default goes back.
  SetTicksPerFrame(160);
}

}  // namespace
