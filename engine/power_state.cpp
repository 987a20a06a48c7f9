/*
 * Defines the engine's per-thread state and the reset of its link scales.
 */
#include "engine/power_state.h"

thread_local int PowerMode = 1;
thread_local double ImagZero = kImagZeroUnresolved;
thread_local NegativePairRecord NegativePairState;

void ResetLinkScale() {
  for (double& s : NegativePairState.linkScale) s = 1.0;
}
