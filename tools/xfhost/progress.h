#pragma once

#include <chrono>
#include <cstdint>

// Progress of a long run on standard error, shown only when it is a terminal and the run has
// taken more than a second.
class Progress {
 public:
  explicit Progress(uint64_t total);
  ~Progress();
  void Step();
  // `count` steps at once.
  void Advance(uint64_t count);

 private:
  void Show();
  uint64_t total_;
  uint64_t done_ = 0;
  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_, last_;
};
