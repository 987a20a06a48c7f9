#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gltf_export {

// The times SampleTimes lists (every `step` ticks from `start` to `end`, both ends, and every
// key time between them, each once and in order), told one at a time so that no list of them
// is held. step > 0, start <= end; `keyTimes` ascending.
class SampleClock {
 public:
  SampleClock(int64_t start, int64_t end, int64_t step, const std::vector<int64_t>& keyTimes);

  // A place among the times; copies go on independently.
  class Cursor {
   public:
    bool Done() const { return done_; }
    int64_t Time() const { return time_; }
    void Advance();

   private:
    friend class SampleClock;
    explicit Cursor(const SampleClock& clock);
    const SampleClock* clock_;
    int64_t grid_ = 0;  // the next time of the step grid, `end` the last
    bool gridDone_ = false;
    size_t key_ = 0;  // the next key after the time
    int64_t time_ = 0;
    bool done_ = false;
  };

  Cursor Begin() const { return Cursor(*this); }
  // How many times there are: one pass over them.
  uint64_t Count() const;

 private:
  int64_t start_, end_, step_;
  const std::vector<int64_t>& keys_;
};

}  // namespace gltf_export
