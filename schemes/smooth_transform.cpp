#include "schemes/smooth_transform.h"

#include <new>

SmoothTransform::~SmoothTransform() {
  segments.Free();
}

MatrixKeyControl* SmoothTransform::NewOfSameClass(int loading) {
  return new (std::nothrow) SmoothTransform(loading);
}

int SmoothTransform::CopySegments(MatrixKeyControl* target, MatrixKeyControl* source) {
  auto* to = dynamic_cast<SmoothTransform*>(target);
  auto* from = dynamic_cast<SmoothTransform*>(source);
  if (!to || !from) return -1;
  return to->segments.CopyFrom(from->segments);
}

// The smooth blend arrives with the evaluation work; until then segments evaluate to
// the identity and computing them changes nothing.
Matrix3 SmoothTransform::EvalSegment(int, double) {
  return Matrix3(1);
}
void SmoothTransform::ComputeSegment(int) {}
void SmoothTransform::UpdateSegmentsAt(int) {}
Matrix3 SmoothTransform::EvalBeyondKeys(TimeValue, TimeValue, TimeValue) {
  return Matrix3(1);
}
