/*
 * Counts steps and rewrites one line on standard error with the count, at most five times a
 * second. The carriage return puts each update over the last, and the destructor ends the line.
 */
#include "tools/xfhost/progress.h"

#include <unistd.h>

#include <cstdio>

Progress::Progress(uint64_t total)
    : total_(total),
      terminal_(::isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

Progress::~Progress() {
  // If Show never printed, there is no line to finish, so a quick run leaves nothing on the
  // terminal.
  if (!shown_) return;
  if (total_)
    std::fprintf(stderr, "\r%llu of %llu done.\n", (unsigned long long)done_,
                 (unsigned long long)total_);
  else
    std::fprintf(stderr, "\r%llu done.\n", (unsigned long long)done_);
}

void Progress::Step() {
  ++done_;
  // The low ten bits are zero at 1024, 2048 and so on.
  if ((done_ & 1023) == 0) Show();  // reading the clock at every step costs more than a step
}

void Progress::Advance(uint64_t count) {
  done_ += count;
  Show();
}

void Progress::Show() {
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200))
    return;
  last_ = now;
  shown_ = true;
  if (total_)
    std::fprintf(stderr, "\r%llu of %llu (%.0f%%)", (unsigned long long)done_,
                 (unsigned long long)total_, 100.0 * double(done_) / double(total_));
  else
    std::fprintf(stderr, "\r%llu done", (unsigned long long)done_);
}
