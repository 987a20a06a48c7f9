#pragma once

// Hooks into the schemes for their tests: which blend path a smooth segment takes, and its
// values along a path of the test's choosing.

#include "schemes/smooth_transform.h"

struct SmoothTransformTesting {
  // The path segment i takes; decided once per segment.
  static BlendPath SegmentBlendPath(const SmoothTransform& c, int i);
  // Segment i at s seconds along the given path, whatever the decision would be.
  static Matrix3 EvalSegmentOn(const SmoothTransform& c, BlendPath path, int i, double s);
};
