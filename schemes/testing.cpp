/*
 * Recomputes a segment's blend from the controller's keys with velocity powers local to the call,
 * so blends the controller has kept play no part.
 */
#include "schemes/testing.h"

BlendPath SmoothTransformTesting::SegmentBlendPath(const SmoothTransform& c, int i) {
  VelocityPowers velocities;
  return SegmentBlend::Decide(c.InputsOf(i), velocities);
}

Matrix3 SmoothTransformTesting::EvalSegmentOn(const SmoothTransform& c, BlendPath path, int i,
                                              double s) {
  VelocityPowers velocities;
  SegmentBlend blend;
  blend.MakeOn(path, c.InputsOf(i), velocities);
  return blend.At(s, velocities);
}
