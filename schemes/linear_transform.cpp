#include "schemes/linear_transform.h"

#include <new>

LinearTransform::~LinearTransform() { segments.Free(); }

MatrixKeyControl* LinearTransform::NewOfSameClass(int loading) {
  return new (std::nothrow) LinearTransform(loading);
}

int LinearTransform::CopySegments(MatrixKeyControl* target, MatrixKeyControl* source) {
  auto* to = dynamic_cast<LinearTransform*>(target);
  auto* from = dynamic_cast<LinearTransform*>(source);
  if (!to || !from) return -1;
  return to->segments.CopyFrom(from->segments);
}

// The power path itself arrives with the evaluation work; until then segments evaluate to
// the identity and computing them changes nothing.
Matrix3 LinearTransform::EvalSegment(int, double) { return Matrix3(1); }
void LinearTransform::ComputeSegment(int) {}
void LinearTransform::UpdateSegmentsAt(int) {}
Matrix3 LinearTransform::EvalBeyondKeys(TimeValue, TimeValue, TimeValue) { return Matrix3(1); }
