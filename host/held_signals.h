#pragma once

#include <signal.h>

// Holds back Ctrl-C (SIGINT), SIGTERM and SIGHUP while it lives, so that a file being written
// through a temporary file beside it is either finished and renamed into place or removed
// before the signal ends the program; a held signal takes effect when this is destroyed.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};
