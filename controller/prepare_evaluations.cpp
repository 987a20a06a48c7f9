/*
 * Pairs controllers with times up to the end of the shorter span, then runs at most two passes of
 * asking and making. Each pass fills its own requests and has them kept before the next one asks.
 */
#include "controller/prepare_evaluations.h"

#include <utility>
#include <vector>

#include "controller/decomposition_requests.h"
#include "controller/matrix_key_control.h"

namespace {

// What one evaluation needs is at most two batches deep: velocities, then a blend from them.
constexpr int kPasses = 2;

}  // namespace

std::size_t PrepareEvaluations(std::span<Control* const> controllers,
                               std::span<const TimeValue> times) {
  std::vector<std::pair<MatrixKeyControl*, TimeValue>> asking;
  asking.reserve(controllers.size());
  for (std::size_t k = 0; k < controllers.size() && k < times.size(); ++k)
    if (auto* c = dynamic_cast<MatrixKeyControl*>(controllers[k])) asking.emplace_back(c, times[k]);
  std::size_t made = 0;
  for (int pass = 0; pass < kPasses && !asking.empty(); ++pass) {
    DecompositionRequests requests;
    std::size_t still = 0;
    // Compacts in place: the write index never overtakes the read position. If the second of three
    // asks for nothing, the third moves to slot 1 and the list shrinks to two.
    for (const auto& [controller, t] : asking)
      if (controller->AskDecompositions(t, requests)) asking[still++] = {controller, t};
    asking.resize(still);
    made += requests.MakeAndKeep();
  }
  return made;
}
