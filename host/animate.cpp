/*
 * Keeps one global animate flag and a stack of its saved values, so that nested suspend and resume
 * pairs each restore what they found.
 */
#include "hostapi/animate.h"

#include <vector>

namespace {
bool animating = false;
std::vector<bool> suspended;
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
