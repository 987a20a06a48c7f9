#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/power_decomposition.h"
#include "engine/power_mode.h"
#include "hostapi/matrix3.h"

// What takes a decomposition made ahead: the cache it belongs in, or a value waiting for it.
class DecompositionKeeper {
 public:
  virtual ~DecompositionKeeper() = default;
  // `d` is source's decomposition in the mode asked for. Must not throw: it runs after the
  // batch, when nothing may be left half kept.
  virtual void Keep(const Matrix3& source, const PowerDecomposition& d) noexcept = 0;
};

// The decompositions that the coming evaluations of many controllers would make one by one,
// gathered so that they are made in one batch, side by side, and handed to their keepers.
// Used by one thread.
class DecompositionRequests {
 public:
  // Asks for source's decomposition in `mode`, for `keeper`, which outlives the batch.
  void Ask(const Matrix3& source, PowerMode mode, DecompositionKeeper& keeper);
  // The same for a keeper held here until the batch is made (a value waiting for it).
  void Ask(const Matrix3& source, PowerMode mode, std::unique_ptr<DecompositionKeeper> keeper);

  std::size_t Count() const { return asked_.size(); }

  // Makes every decomposition asked for, in one batch a mode, hands each to its keeper and
  // forgets them; the number made. Memory for the batch is taken before any is kept, so a
  // failure to get it (an exception) keeps none.
  std::size_t MakeAndKeep();

 private:
  struct Asked {
    Matrix3 source;
    PowerMode mode;
    DecompositionKeeper* keeper;
    std::unique_ptr<DecompositionKeeper> owned;  // null for a keeper that outlives the batch
  };
  std::vector<Asked> asked_;
};
