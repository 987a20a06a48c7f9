#pragma once

#include <utility>
#include <vector>

#include "hostapi/control.h"

// One keyed part of a KeyedTransformControl: Point3 keys with straight lines between them,
// the end keys held beyond them, and a rest value without keys.
class HOST_API VectorTrack : public Control {
 public:
  explicit VectorTrack(const Point3& rest) : rest_(rest) {}

  void SetKey(TimeValue t, const Point3& value);
  void SetRest(const Point3& value) { rest_ = value; }
  Point3 ValueAt(TimeValue t, Interval& valid) const;

  int KeyCount() override { return static_cast<int>(keys_.size()); }
  TimeValue KeyTimeAt(int index) override;
  int HasKeyAtTime(TimeValue t, uint32_t flags) override;

 private:
  std::vector<std::pair<TimeValue, Point3>> keys_;  // sorted by time
  Point3 rest_;
};

// The host's own keyed transform controller, made of three sub-controllers: position,
// rotation (angles about x, then y, then z, in radians) and scale. Its value is
// scale, then rotation, then translation.
class HOST_API KeyedTransformControl : public Control {
 public:
  static constexpr Class_ID kClassID{0x00002005, 0x00000000};

  KeyedTransformControl();

  void ClassDisplayName(CStr& name) override { name = "Keyed Transform"; }
  Class_ID ClassID() override { return kClassID; }
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  void EvaluateAt(TimeValue t, void* val, Interval& valid, int method) override;

  Control* GetPositionController() override { return &position; }
  Control* GetRotationController() override { return &rotation; }
  Control* GetScaleController() override { return &scale; }

  VectorTrack position;
  VectorTrack rotation;
  VectorTrack scale;
};
