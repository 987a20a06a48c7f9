#include "hostapi/animate.h"

#include <vector>

namespace {
// One mode per thread: the threads that key the nodes of a scene being loaded each turn it on
// and off around their own keys.
thread_local bool animating = false;
thread_local std::vector<bool> suspended;
}  // namespace

bool Animating() {
  return animating;
}
void AnimateOn() {
  animating = true;
}
void AnimateOff() {
  animating = false;
}

void SuspendAnimate() {
  suspended.push_back(animating);
  animating = false;
}

void ResumeAnimate() {
  if (suspended.empty()) return;
  animating = suspended.back();
  suspended.pop_back();
}
