#pragma once

#include <cstddef>
#include <span>

#include "hostapi/control.h"

// Prepares each controller of this module for its evaluation at times[k] (the host's optional
// call, hostapi/prepare_evaluations.h): asks each for the decompositions that evaluation would
// make and not find kept, makes them in one batch, side by side, and hands them to the
// controllers to keep. A second pass asks again those that asked, for what depends on the
// decompositions just kept (a smooth segment's blend operand, made from its velocities' powers).
// Controllers of other modules are left alone. The number of decompositions made.
std::size_t PrepareEvaluations(std::span<Control* const> controllers,
                               std::span<const TimeValue> times);
