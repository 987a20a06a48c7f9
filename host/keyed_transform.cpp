/*
 * Evaluates keyed position, rotation and scale tracks into one matrix. EvaluateAt samples the
 * three tracks at the same time, each narrowing the same validity interval, and multiplies the
 * results. Sampling relies on the keys being sorted with one key per time, which SetKey keeps by
 * replacing or inserting at the lower bound.
 */
#include "host/keyed_transform.h"

#include <algorithm>

namespace {

Point3 Lerp(const Point3& a, const Point3& b, double u) {
  return {float(a.x + (b.x - a.x) * u), float(a.y + (b.y - a.y) * u), float(a.z + (b.z - a.z) * u)};
}

}  // namespace

void VectorTrack::SetKey(TimeValue t, const Point3& value) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), t,
                             [](const auto& key, TimeValue x) { return key.first < x; });
  if (it != keys_.end() && it->first == t)
    it->second = value;
  else
    keys_.insert(it, {t, value});
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

Point3 VectorTrack::ValueAt(TimeValue t, Interval& valid) const {
  // Without keys the value does not depend on time, so the caller's interval is left as it is.
  if (keys_.empty()) return rest_;
  if (t <= keys_.front().first) {
    valid &= Interval(TIME_NegInfinity, keys_.front().first);
    return keys_.front().second;
  }
  if (t >= keys_.back().first) {
    valid &= Interval(keys_.back().first, TIME_PosInfinity);
    return keys_.back().second;
  }
  // Here t lies strictly between the end keys, so next has a predecessor and the divisor is
  // positive. Keys at 0 and 100 give u = 0.25 at t = 25.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](TimeValue x, const auto& key) { return x < key.first; });
  auto prev = next - 1;
  valid &= Interval::Instant(t);
  return Lerp(prev->second, next->second,
              double(int64_t(t) - prev->first) / double(int64_t(next->first) - prev->first));
}

TimeValue VectorTrack::KeyTimeAt(int index) {
  if (index < 0 || index >= KeyCount()) {
    assert1(__LINE__, __FILE__);
    return 0;
  }
  return keys_[index].first;
}

int VectorTrack::HasKeyAtTime(TimeValue t, uint32_t) {
  return std::any_of(keys_.begin(), keys_.end(), [t](const auto& key) { return key.first == t; });
}

KeyedTransformControl::KeyedTransformControl()
    : position(Point3(0, 0, 0)), rotation(Point3(0, 0, 0)), scale(Point3(1, 1, 1)) {}

void KeyedTransformControl::EvaluateAt(TimeValue t, void* val, Interval& valid, int method) {
  const Point3 p = position.ValueAt(t, valid);
  const Point3 r = rotation.ValueAt(t, valid);
  const Point3 s = scale.ValueAt(t, valid);
  const Matrix3 value = ScaleMatrix(s) * RotAngleAxisMatrix(Point3(1, 0, 0), r.x) *
                        RotAngleAxisMatrix(Point3(0, 1, 0), r.y) *
                        RotAngleAxisMatrix(Point3(0, 0, 1), r.z) * TransMatrix(p);
  Matrix3& target = *static_cast<Matrix3*>(val);
  // Vectors are rows, so the left factor applies first: a relative evaluation puts this transform
  // before the one already in val.
  target = method == CTRL_RELATIVE ? value * target : value;
}
