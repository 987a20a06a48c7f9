/*
 * Records decomposition requests and later computes them grouped by mode, passing each result to
 * its keeper. Ask stores a copy of the matrix and the keeper to call; the work waits for
 * MakeAndKeep, which empties the list for the next round.
 */
#include "controller/decomposition_requests.h"

#include "engine/batch_decomposition.h"

void DecompositionRequests::Ask(const Matrix3& source, PowerMode mode,
                                DecompositionKeeper& keeper) {
  asked_.push_back({source, mode, &keeper, nullptr});
}

void DecompositionRequests::Ask(const Matrix3& source, PowerMode mode,
                                std::unique_ptr<DecompositionKeeper> keeper) {
  DecompositionKeeper* to = keeper.get();
  asked_.push_back({source, mode, to, std::move(keeper)});
}

std::size_t DecompositionRequests::MakeAndKeep() {
  const std::size_t count = asked_.size();
  std::vector<Matrix3> sources;
  std::vector<PowerDecomposition> made(count);
  std::vector<std::size_t> order;  // the requests grouped by mode
  sources.reserve(count);
  order.reserve(count);
  // Requests 0, 1, 2 with modes plain, rotate, plain give order 0, 2, 1, so made[1] belongs to
  // request 2.
  for (const PowerMode mode : {PowerMode::kPlain, PowerMode::kRotateNegatives}) {
    const std::size_t first = sources.size();
    for (std::size_t k = 0; k < count; ++k) {
      if (asked_[k].mode != mode) continue;
      sources.push_back(asked_[k].source);
      order.push_back(k);
    }
    const std::size_t n = sources.size() - first;
    if (n > 0) DecomposeAffineBatch({sources.data() + first, n}, mode, {made.data() + first, n});
  }
  for (std::size_t j = 0; j < order.size(); ++j) {
    const Asked& a = asked_[order[j]];
    a.keeper->Keep(a.source, made[j]);
  }
  // This also destroys the keepers owned here, so it must come after the loop that calls them.
  asked_.clear();
  return order.size();
}
