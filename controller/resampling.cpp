#include "controller/matrix_key_control.h"
#include "hostapi/animate.h"
#include "hostapi/transform_change.h"

namespace {

// The other controller's whole transform at t.
Matrix3 SampleAt(Control& other, TimeValue t, Interval& valid) {
  Matrix3 m(1);
  other.EvaluateAt(t, &m, valid, CTRL_RELATIVE);
  return m;
}

// A sampled value in a set packet: a bare matrix whose first element has the bits of the set
// command would be read as a packet, past the matrix's end.
TransformChangePacket SetPacket(const Matrix3& m) {
  TransformChangePacket packet;
  packet.command = XFORM_SET;
  packet.axisFrame = m;
  return packet;
}

}  // namespace

// Keys of this controller at the other's key times (or at its sub-controllers' key times),
// each set as the other's value there; without any keys, the other's constant value.
void MatrixKeyControl::ResampleFrom(Control* other) {
  Interval valid = NEVER;
  bool sampled = false;
  const int count = other->KeyCount();
  if (count > 0) {
    sampled = true;
    SuspendAnimate();
    AnimateOn();
    for (int i = 0; i < count; ++i) {
      const TimeValue t = other->KeyTimeAt(i);
      TransformChangePacket m = SetPacket(SampleAt(*other, t, valid));
      ApplySetValue(t, &m, 1, CTRL_ABSOLUTE);
    }
    ResumeAnimate();
  } else {
    Control* parts[] = {other->GetPositionController(), other->GetRotationController(),
                        other->GetScaleController()};
    for (int p = 0; p < 3; ++p) {
      Control* part = parts[p];
      if (!part || part->KeyCount() <= 0) continue;
      sampled = true;
      SuspendAnimate();
      AnimateOn();
      for (int i = 0; i < part->KeyCount(); ++i) {
        const TimeValue t = part->KeyTimeAt(i);
        if (p > 0 && HasKeyAtTime(t, 0)) continue;
        TransformChangePacket m = SetPacket(SampleAt(*other, t, valid));
        ApplySetValue(t, &m, 1, CTRL_ABSOLUTE);
      }
      ResumeAnimate();
    }
  }
  if (!sampled) {
    // Not into this controller's cache validity: the undo record taken next would keep a
    // validity that the cached value does not have.
    Interval sampleValid = cacheValidity;
    TransformChangePacket m = SetPacket(SampleAt(*other, 0, sampleValid));
    ApplySetValue(0, &m, 1, CTRL_ABSOLUTE);
  }
  NotifyChange();
}
