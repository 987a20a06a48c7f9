#pragma once

#include "controller/decomposition_requests.h"
#include "engine/affine_power.h"
#include "hostapi/matrix3.h"
#include "schemes/kept_values.h"

// The schemes turn pairs of negative eigenvalues into rotations, so that a half turn between
// keys is a turn, not a collapse through the axis.
constexpr PowerMode kSchemePowerMode = PowerMode::kRotateNegatives;

// What a controller keeps at most to evaluate fast at any time, not only in playback order:
// the decompositions of 64 segments' steps or keys' velocities, and 64 segments' blends.
constexpr int kKeptSegments = 64;

// m^u in that mode, decomposed for this call only.
inline Matrix3 SchemePow(const Matrix3& m, double u) {
  return AffinePower(m, kSchemePowerMode)(u);
}

// The decompositions of the matrices a controller raises over and over (segment steps, key
// velocities), found by the matrix's bits: kFree always kept, up to kMost while the host's
// kept-memory budget allows. Every entry is made in the mode the schemes raise in.
template <int kFree, int kMost>
class PowerCache final : public DecompositionKeeper {
 public:
  // The powers of m; the reference holds until the next call.
  const AffinePower& Of(const Matrix3& m) {
    if (const AffinePower* kept = kept_.Find(m)) return *kept;
    AffinePower& slot = kept_.Slot(m);
    slot = AffinePower(m, kSchemePowerMode);
    return slot;
  }
  // Asks `requests` for m's decomposition unless it is kept; true when it asked.
  bool AskFor(const Matrix3& m, DecompositionRequests& requests) {
    if (kept_.Find(m)) return false;
    requests.Ask(m, kSchemePowerMode, *this);
    return true;
  }
  // The decomposition asked for; a second one of the same matrix changes nothing.
  void Keep(const Matrix3& m, const PowerDecomposition& d) noexcept override {
    if (!kept_.Find(m)) kept_.Slot(m) = AffinePower(d);
  }
  int Count() const { return kept_.Count(); }

 private:
  KeptValues<Matrix3, AffinePower, kFree, kMost> kept_;
};
