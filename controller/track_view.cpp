#include "controller/matrix_key_control.h"

// Placeholder until the track view drawing lands: reports success and draws nothing.
int MatrixKeyControl::HitTestKeys(TrackHitTab&, const Box2&, const Rect&, float, int, uint32_t) {
  return 1;
}

int MatrixKeyControl::DrawKeys(void*, HDC, const Rect&, const Rect&, float, int, uint32_t) {
  return 1;
}
