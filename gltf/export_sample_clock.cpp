/*
 * Walks the merged times of a step grid and a sorted key list, holding only a position in each.
 * Begin makes a cursor on the start, and each Advance moves to the nearer of the next grid time
 * and the next key.
 */
#include "gltf/export_sample_clock.h"

#include <algorithm>

namespace gltf_export {

// Keeps a reference to `keyTimes`, so the vector must outlive the clock, as the clock must its
// cursors.
SampleClock::SampleClock(int64_t start, int64_t end, int64_t step,
                         const std::vector<int64_t>& keyTimes)
    : start_(start), end_(end), step_(step), keys_(keyTimes) {}

SampleClock::Cursor::Cursor(const SampleClock& clock)
    : clock_(&clock),
      // Bounded as ExportSettings bounds the step, start + step cannot overflow.
      grid_(clock.start_ + clock.step_ < clock.end_ ? clock.start_ + clock.step_ : clock.end_),
      gridDone_(clock.start_ >= clock.end_),
      key_(size_t(std::upper_bound(clock.keys_.begin(), clock.keys_.end(), clock.start_) -
                  clock.keys_.begin())),
      time_(clock.start_) {}

// With start 0, end 10, step 4 and keys 0, 3, 8, 12 the times are 0, 3, 4, 8, 10.
void SampleClock::Cursor::Advance() {
  const SampleClock& c = *clock_;
  const bool key = key_ < c.keys_.size() && c.keys_[key_] < c.end_;
  if (gridDone_ && !key) {
    done_ = true;
    return;
  }
  time_ = gridDone_ ? c.keys_[key_] : key ? std::min(grid_, c.keys_[key_]) : grid_;
  while (key_ < c.keys_.size() && c.keys_[key_] <= time_) ++key_;
  // A key on a grid time moves both positions, so that time comes once.
  if (!gridDone_ && grid_ == time_) {
    gridDone_ = grid_ == c.end_;
    grid_ = grid_ + c.step_ < c.end_ ? grid_ + c.step_ : c.end_;
  }
}

uint64_t SampleClock::Count() const {
  uint64_t count = 0;
  for (Cursor at = Begin(); !at.Done(); at.Advance()) ++count;
  return count;
}

}  // namespace gltf_export
