#pragma once

#include "hostapi/host_export.h"

// The host's animate mode, one for each thread: while it is on, setting a value makes keys.
HOST_API bool Animating();
HOST_API void AnimateOn();
HOST_API void AnimateOff();
// Saves the current state (and turns the mode off); ResumeAnimate restores the saved state.
// Suspensions nest.
HOST_API void SuspendAnimate();
HOST_API void ResumeAnimate();
