/*
 * Evaluates a keyed matrix at a time and turns set requests into key changes. Reading goes from
 * EvaluateAt, which eases the time, picks the out-of-range behaviour and applies the multiplier,
 * through EvaluateRaw to UpdateCache, which takes the value from the keys. Writing goes from
 * AssignValueAt, which undoes the multiplier and eases and wraps the time, to ApplySetValue. Both
 * paths share cachedValue and cacheValidity. With no keys cachedValue is itself the stored value,
 * so the cache is emptied through cacheValidity alone.
 */
#include <cstring>

#include "controller/control_flags.h"
#include "controller/matrix_key_control.h"
#include "controller/out_of_range.h"
#include "controller/singular_key.h"
#include "engine/affine_power.h"
#include "hostapi/animate.h"
#include "hostapi/transform_change.h"

// The first and last keys stand for the earliest and latest times, so the keys must be in time
// order. One key gives a range of a single instant.
Interval MatrixKeyControl::KeyRange() {
  const int count = keys.Count();
  if (count == 0) return NEVER;
  return Interval(keys[0].time, keys[count - 1].time);
}

RefResult MatrixKeyControl::ReferenceChanged(Interval, ReferenceTarget*, PartID&, RefMessage) {
  cacheValidity = NEVER;
  return REF_SUCCEED;
}

void MatrixKeyControl::UpdateCache(TimeValue t) {
  if (cacheValidity.InInterval(t)) return;
  ClearAFlag(kHostCacheFlag);
  const int count = keys.Count();
  if (count == 0) {
    cacheValidity = FOREVER;  // the identity, or the value last set
    return;
  }
  // When no key is at t, i is where one would go: 0 before the first key, count after the last.
  // With keys at 0 and 100, t = 40 gives i = 1, so segment 0 is evaluated 40 ticks in.
  int i = 0;
  if (FindKey(t, i)) {
    cachedValue = keys[i].value;
    cacheValidity = Interval::Instant(t);
  } else if (i == 0) {
    cachedValue = keys[0].value;
    cacheValidity = Interval(TIME_NegInfinity, keys[0].time);
  } else if (i == count) {
    cachedValue = keys[count - 1].value;
    cacheValidity = Interval(keys[count - 1].time, TIME_PosInfinity);
  } else {
    cachedValue = EvalSegment(i - 1, TicksToSeconds(int64_t(t) - keys[i - 1].time));
    cacheValidity = Interval::Instant(t);
  }
}

void MatrixKeyControl::EvaluateRaw(TimeValue t, Matrix3& out, Interval& valid) {
  UpdateCache(t);
  valid &= cacheValidity;
  out = cachedValue;
}

void MatrixKeyControl::EvaluateAt(TimeValue t, void* val, Interval& valid, int method) {
  const Interval range = KeyRange();
  Interval easeValid = FOREVER;
  Interval valueValid = FOREVER;
  Matrix3 local(1);
  // A relative evaluation works in local, which starts as the identity, so a type that evaluates
  // nothing leaves the caller's value unchanged by the product below.
  Matrix3& target = method != CTRL_RELATIVE ? *static_cast<Matrix3*>(val) : local;

  const float mult = GetMultVal(t, valid);
  TimeValue te = ApplyEase(t, easeValid);
  const TimeValue start = range.Start(), end = range.End();
  const int type = GetORT(te > start ? ORT_AFTER : ORT_BEFORE);

  if (TestAFlag(kOutOfRangeTypesOff) || range.Empty() || range.InInterval(te)) {
    EvaluateRaw(te, target, valueValid);
  } else {
    switch (type) {
      case ORT_CONSTANT:
        if (te < start) {
          EvaluateRaw(start, target, valueValid);
          // The cache may vouch only for the instant of the end key, but the held value covers the
          // whole side.
          valueValid = Interval(TIME_NegInfinity, start);
        } else {
          EvaluateRaw(end, target, valueValid);
          valueValid = Interval(end, TIME_PosInfinity);
        }
        break;
      case ORT_CYCLE:
      case ORT_LOOP:
        EvaluateRaw(WrapTime(te, start, end), target, valueValid);
        break;
      case ORT_OSCILLATE:
        EvaluateRaw(PingPongTime(te, start, end), target, valueValid);
        break;
      case ORT_LINEAR:
      case ORT_IDENTITY:
      case ORT_RELATIVE_REPEAT:
        EvaluateOutOfRange(start, end, te, target, valueValid, type);
        break;
      default:  // no such type: nothing is evaluated
        break;
    }
  }
  if (mult != 1.0f) ApplyMultiplier(target, mult);
  if (method == CTRL_RELATIVE) {
    Matrix3& value = *static_cast<Matrix3*>(val);
    value = local * value;
  }
  // The value may come from a wrapped time, whose validity says nothing about t, so only the
  // instant t is claimed.
  if (type != ORT_CONSTANT) valueValid = Interval::Instant(t);
  valid &= valueValid;
  valid &= easeValid;
  // Easing can leave intervals that miss t: a value valid only at eased time 50 for t = 40, say.
  // The result still holds at t itself.
  if (valid.Empty()) valid = Interval::Instant(t);
}

void MatrixKeyControl::EvaluateOutOfRange(TimeValue start, TimeValue end, TimeValue t, Matrix3& out,
                                          Interval& valid, int type) {
  const int count = keys.Count();
  if (count == 0) {
    out = cachedValue;
    return;
  }
  if (count == 1) {
    out = keys[0].value;
    return;
  }
  switch (type) {
    case ORT_LINEAR:
      out = EvalBeyondKeys(start, end, t);
      break;
    case ORT_RELATIVE_REPEAT: {
      Matrix3 inRange;
      EvaluateRaw(WrapTime(t, start, end), inRange, valid);
      // With a singular first or last key the range's net transform has no inverse, and no
      // powers before the range: the range repeats without accumulating, as cycle does.
      if (IsSingularKey(keys[0].value) || IsSingularKey(keys[count - 1].value)) {
        out = inRange;
        break;
      }
      const double k = double(RepeatCount(t, start, end));
      // Net change from first key to last, applied after the in-range value once per repeat. If
      // the keys move by 2 and 5, net moves by 3; with k = 2 an in-range move of 4 becomes 10.
      const Matrix3 net = Inverse(keys[0].value) * keys[count - 1].value;
      out = inRange * AffinePower(net, PowerMode::kPlain)(k);
      break;
    }
    default:  // ORT_IDENTITY: the caller's value stays as it is
      break;
  }
  valid = Interval::Instant(t);
}

// Raises the part without translation to the power x and puts the translation back unscaled: a
// scale of 4 with a move of 10 and x = 0.5 becomes a scale of 2 with the same move.
void MatrixKeyControl::ApplyMultiplier(Matrix3& m, float x) {
  const Point3 translation = m.GetTrans();
  m.NoTrans();
  m.flags &= ~Matrix3::IDENT_BITS;
  const uint32_t flags = m.flags;
  m = AffinePower(m, PowerMode::kPlain)(double(x));
  m.flags = flags;
  m.SetTrans(translation);
}

namespace {

// Copies the bits with memcpy because val may point to a packet or to a bare matrix, and its type
// is not yet known.
uint32_t FirstWord(const void* val) {
  uint32_t word;
  std::memcpy(&word, val, sizeof word);
  return word;
}

// The matrix an absolute set request carries: a set packet's new value, or the value itself.
Matrix3& AbsoluteValue(void* val) {
  if (FirstWord(val) == XFORM_SET) return static_cast<TransformChangePacket*>(val)->axisFrame;
  return *static_cast<Matrix3*>(val);
}

// The change a relative packet expresses, as a matrix to apply after the current value.
Matrix3 RelativeChange(TransformChangePacket& p) {
  p.axisFrame.flags &= ~Matrix3::IDENT_BITS;
  const Matrix3& frame = p.frame;
  const Matrix3& axes = p.axisFrame;
  switch (p.command) {
    case XFORM_MOVE: {
      // The change is made in the space x leads from: Inverse(x) goes in, the move happens, x
      // comes back. If x scales by 2, a move of 1 becomes a move of 2.
      const Matrix3 x = axes * Inverse(frame);
      return Inverse(x) * TransMatrix(p.vector) * x;
    }
    case XFORM_ROTATE: {
      Matrix3 pivot(1);
      // Only the origin of the axes sets the pivot; their orientation enters through the rotation
      // axis below.
      pivot.SetTrans(axes.GetTrans());
      pivot = pivot * Inverse(frame);
      Matrix3 x = axes;
      x.NoTrans();
      const Point3 axis = x * p.axis;
      return Inverse(pivot) * RotAngleAxisMatrix(axis, p.angle) * pivot;
    }
    case XFORM_SCALE: {
      const Matrix3 x = axes * Inverse(frame);
      return Inverse(x) * ScaleMatrix(p.vector) * x;
    }
    default:
      return frame * axes * Inverse(frame);
  }
}

}  // namespace

void MatrixKeyControl::AssignValueAt(TimeValue t, void* val, int commit, int method) {
  const Interval range = KeyRange();
  Interval scratch = FOREVER;
  const float mult = GetMultVal(t, scratch);
  // Evaluation raises the value to the power mult, so the request is raised to 1 / mult first, in
  // the caller's own data: with mult = 2 a scale of 9 is stored as 3. Zero has no such inverse and
  // is left out.
  if (mult != 1.0f && mult != 0.0f) {
    Matrix3& scaled = method != CTRL_RELATIVE ? AbsoluteValue(val)
                                              : static_cast<TransformChangePacket*>(val)->axisFrame;
    ApplyMultiplier(scaled, 1.0f / mult);
  }
  scratch = FOREVER;
  TimeValue te = ApplyEase(t, scratch);
  if (keys.Count() == 0) {
    ApplySetValue(te, val, commit, method);
    return;
  }
  const TimeValue start = range.Start(), end = range.End();
  int type = GetORT(te > start ? ORT_AFTER : ORT_BEFORE);
  if (TestAFlag(kOutOfRangeTypesOff)) type = ORT_CONSTANT;
  switch (type) {
    case ORT_CONSTANT:
    case ORT_LINEAR:
    case ORT_IDENTITY:
    case ORT_RELATIVE_REPEAT:
      break;
    case ORT_CYCLE:
    case ORT_LOOP:
      te = WrapTime(te, start, end);
      break;
    case ORT_OSCILLATE:
      te = PingPongTime(te, start, end);
      break;
    default:  // no such type: the request is ignored
      return;
  }
  ApplySetValue(te, val, commit, method);
}

void MatrixKeyControl::ApplySetValue(TimeValue t, void* val, int, int method) {
  HoldForUndo();
  // Kept for the code below, which needs the value before the change for the key at time 0 and for
  // the net change.
  previousValue = cachedValue;
  if (method != CTRL_RELATIVE)
    cachedValue = AbsoluteValue(val);
  else
    cachedValue = cachedValue * RelativeChange(*static_cast<TransformChangePacket*>(val));

  if (keys.Count() == 0) {
    if (Animating() && t != 0) {
      // The first animated change needs two keys, the old value at time 0 and the new one at t;
      // otherwise the old value would be lost.
      SetKeyValue(0, previousValue);
      SetKeyValue(t, cachedValue);
    }
  } else if (Animating()) {
    SetKeyValue(t, cachedValue);
  } else {
    // Outside animation the whole track takes the change that leads from the old value to the new:
    // from a move of 2 to a move of 5, that is a move of 3.
    TransformAllKeys(Inverse(previousValue) * cachedValue);
  }
  previousValue = cachedValue;
  cacheValidity = Interval::Instant(t);
  NotifyChange();
}
