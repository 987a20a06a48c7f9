#pragma once

#include <memory>

#include "hostapi/matrix3.h"
#include "hostapi/reference_target.h"
#include "hostapi/time_curve.h"

// Method argument of the value operations.
inline constexpr int CTRL_RELATIVE = 0;
inline constexpr int CTRL_ABSOLUTE = 1;

// Sides of the key range for the out-of-range types.
inline constexpr int ORT_BEFORE = 1;
inline constexpr int ORT_AFTER = 2;
// Out-of-range types.
inline constexpr int ORT_CONSTANT = 1;
inline constexpr int ORT_CYCLE = 2;
inline constexpr int ORT_LOOP = 3;
inline constexpr int ORT_OSCILLATE = 4;
inline constexpr int ORT_LINEAR = 5;
inline constexpr int ORT_IDENTITY = 6;
inline constexpr int ORT_RELATIVE_REPEAT = 7;

// Host flag bits of a controller's out-of-range types.
inline constexpr uint32_t ORT_BEFORE_BITS = 0xe0;
inline constexpr uint32_t ORT_AFTER_BITS = 0x700;

// The host's controller: a reference target that produces a value at any time.
class HOST_API Control : public ReferenceTarget {
 public:
  ~Control() override;

  virtual void CopyFrom(Control* from);
  virtual int ReparentKeys(TimeValue t, const Matrix3& oldParent, const Matrix3& newParent,
                           const Matrix3& unused);
  // Absolute: *val receives the value. Relative: *val is composed with the value.
  virtual void EvaluateAt(TimeValue t, void* val, Interval& valid, int method = CTRL_ABSOLUTE);
  virtual void AssignValueAt(TimeValue t, void* val, int commit = 1, int method = CTRL_ABSOLUTE);

  // The sub-controllers of a controller made of parts, in interface order; none by default.
  virtual Control* GetPositionController();
  virtual Control* GetRotationController();
  virtual Control* GetScaleController();

  // Out-of-range type of a side (ORT_BEFORE or ORT_AFTER), kept in the host flag word.
  void SetORT(int type, int side);
  int GetORT(int side) const;

  // The eased time and the multiplier at t, each narrowing `valid` by its curve. Without a
  // curve the time is unchanged, the multiplier 1 and `valid` untouched.
  TimeValue ApplyEase(TimeValue t, Interval& valid);
  float GetMultVal(TimeValue t, Interval& valid);
  void SetEaseCurve(std::shared_ptr<const TimeCurve> curve) { ease_ = std::move(curve); }
  void SetMultiplierCurve(std::shared_ptr<const TimeCurve> curve) {
    multiplier_ = std::move(curve);
  }

 private:
  std::shared_ptr<const TimeCurve> ease_;
  std::shared_ptr<const TimeCurve> multiplier_;
};
