#include "engine/power_state.h"

int PowerMode = 1;
double ImagZero = kImagZeroUnresolved;
NegativePairRecord NegativePairState;

void ResetLinkScale() {
  for (double& s : NegativePairState.linkScale) s = 1.0;
}
