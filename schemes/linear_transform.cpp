#include "schemes/linear_transform.h"

#include "schemes/entrywise_blend.h"
#include "schemes/power_cache.h"

LinearTransform::~LinearTransform() {
  blendsEntrywise.Free();
}

int LinearTransform::CopySchemeTables(const LinearTransform& from) {
  if (blendsEntrywise.CopyFrom(from.blendsEntrywise) < 0) return -1;  // memory ran out
  return SchemeControl::CopySchemeTables(from);
}

int LinearTransform::InsertSegment(int index) {
  const int inserted = SchemeControl::InsertSegment(index);
  if (inserted < 0) return inserted;
  const bool entrywise = false;
  if (blendsEntrywise.Insert(index, 1, &entrywise) >= 0) return inserted;
  SchemeControl::DeleteSegment(index);  // both tables or neither
  return -1;
}

int LinearTransform::DeleteSegment(int index) {
  blendsEntrywise.Delete(index, 1);
  return SchemeControl::DeleteSegment(index);
}

void LinearTransform::ComputeSegment(int i) {
  if (i < 0 || i + 1 >= keys.Count()) return;
  segments[i] = Inverse(keys[i].value) * keys[i + 1].value;
  blendsEntrywise[i] = TouchesSingularKey(keys[i].value, keys[i + 1].value);
  keys[i].duration = TicksToSeconds(int64_t(keys[i + 1].time) - keys[i].time);
}

void LinearTransform::UpdateSegmentsAt(int k) {
  ComputeSegment(k - 1);
  ComputeSegment(k);
}

bool LinearTransform::RaisesStep(int i) const {
  // A stale zero length (keys sharing a time during a drag) has no path and holds the key; a
  // segment at a singular key blends its keys entrywise.
  return keys[i].duration != 0.0 && !blendsEntrywise[i];
}

Matrix3 LinearTransform::EvalSegment(int i, double s) {
  const double duration = keys[i].duration;
  if (duration == 0.0) return keys[i].value;
  const double u = s / duration;
  if (blendsEntrywise[i]) return EntrywiseBlend(keys[i].value, keys[i + 1].value, u);
  return keys[i].value * RaiseStep(i, u);
}

LinearTransform::StepPowers* LinearTransform::Steps() {
  if (!steps_) steps_.reset(new (std::nothrow) StepPowers());
  return steps_.get();
}

Matrix3 LinearTransform::RaiseStep(int i, double u) {
  StepPowers* steps = Steps();
  if (!steps) return SchemePow(segments[i], u);
  return steps->Of(segments[i])(u);
}

int LinearTransform::SegmentBeyondKeys(TimeValue start, TimeValue t) const {
  return t < start ? 0 : keys.Count() - 2;
}

Matrix3 LinearTransform::EvalBeyondKeys(TimeValue start, TimeValue, TimeValue t) {
  const int c = SegmentBeyondKeys(start, t);
  // Two keys at one time (until a drag's keys are merged) leave no segment to continue
  // along: hold the end key instead of dividing by zero. An end segment at a singular key
  // has no power path to continue either, and continuing its entrywise blend would pass
  // through zero into a mirror image: it holds the end key too.
  if (!RaisesStep(c)) return t < start ? keys[0].value : keys[keys.Count() - 1].value;
  const double u = TicksToSeconds(int64_t(t) - keys[c].time) / keys[c].duration;
  return keys[c].value * RaiseStep(c, u);
}

bool LinearTransform::AskForSegment(int i, DecompositionRequests& requests) {
  StepPowers* steps = RaisesStep(i) ? Steps() : nullptr;
  return steps && steps->AskFor(segments[i], requests);
}

bool LinearTransform::AskBeyondKeys(TimeValue start, TimeValue, TimeValue t,
                                    DecompositionRequests& requests) {
  return AskForSegment(SegmentBeyondKeys(start, t), requests);
}
