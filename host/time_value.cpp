/*
 * Holds one program-wide tick rate, initially 160; zero and negative settings are ignored.
 */
#include "hostapi/time_value.h"

namespace {
int ticksPerFrame = 160;
}

int GetTicksPerFrame() {
  return ticksPerFrame;
}

void SetTicksPerFrame(int ticks) {
  if (ticks > 0) ticksPerFrame = ticks;
}
