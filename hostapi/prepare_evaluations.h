#pragma once

#include <cstddef>

#include "hostapi/control.h"
#include "hostapi/time_value.h"

// An optional export of a module. Before a host evaluates many controllers, each at a time of
// its own (the nodes of a scene at one time, say), it may hand them to the module all at once,
// so that work their evaluations would each do alone (the module's matrix decompositions) is
// done together and kept for them. Each evaluation afterwards gives exactly the value it gives
// without; a module that does not export the call is simply evaluated controller by controller,
// and so is any controller the module does not prepare.
//
// The calling thread must be the only one using each controller during the call, as for an
// evaluation. A controller named twice is prepared twice over. Returns how much work was done
// ahead (0: none was needed), so that a host may ask less often while the answer stays 0.
using PrepareEvaluationsFn = std::size_t (*)(Control* const* controllers, const TimeValue* times,
                                             std::size_t count);
inline constexpr const char kPrepareEvaluationsExport[] = "LibPrepareEvaluations";
