/*
 * Empties the undo stack, then sets the remaining global state to fixed values, whatever the
 * previous run left.
 */
#include "fuzz/host_state.h"

#include "controller/matrix_key_control.h"
#include "engine/power_facade.h"
#include "host/gdi_recorder.h"
#include "hostapi/animate.h"
#include "hostapi/hold.h"
#include "hostapi/time_value.h"

void ResetHostState() {
  theHold.Reset();
  AnimateOff();
  SetTicksPerFrame(160);
  gdi::ResetRecording();
  keysPendingSort = 0;
  SetPowerMode(1);
}
