#include "engine/power_facade.h"

#include "engine/affine_power.h"

namespace {

// Each thread's own, so that threads that set different modes do not disturb each other.
thread_local int lastPowerMode = 1;

PowerMode CurrentMode() {
  return PowerModeFrom(lastPowerMode);
}

}  // namespace

int SetPowerMode(int mode) {
  lastPowerMode = mode;
  return mode;
}

Matrix3 AffinePow(const Matrix3& source, double u) {
  return AffinePower(source, CurrentMode())(u);
}

void AffinePowInPlace(Matrix3& m, double u) {
  const uint32_t flags = m.flags;
  m = AffinePower(m, CurrentMode())(u);
  m.flags = flags;
}

Affine64 AffinePow(const Affine64& source, double u) {
  return AffinePower64(source, CurrentMode())(u);
}
