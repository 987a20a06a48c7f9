/*
 * Supplies Control's default behaviour and the parts that work on its own state: the ORT types
 * packed into aflag, and the optional ease and multiplier curves. ApplyEase and GetMultVal
 * evaluate a curve with a fresh interval and then narrow the caller's validity by it.
 */
#include "hostapi/control.h"

#include <cmath>

namespace {

uint32_t SideShift(int side) {
  // Two 3-bit fields of aflag: bits 8 to 10 for ORT_AFTER, bits 5 to 7 for any other side. Type 3
  // on ORT_AFTER is stored as 0x300.
  return side == ORT_AFTER ? 8 : 5;
}

// Interval narrowing of two nested validities, as a host curve narrows the caller's.
void Narrow(Interval& valid, const Interval& curveValid) {
  valid &= curveValid;
}

}  // namespace

Control::~Control() = default;

void Control::CopyFrom(Control*) {}
int Control::ReparentKeys(TimeValue, const Matrix3&, const Matrix3&, const Matrix3&) {
  return 1;
}
void Control::EvaluateAt(TimeValue, void*, Interval&, int) {}
void Control::AssignValueAt(TimeValue, void*, int, int) {}
Control* Control::GetPositionController() {
  return nullptr;
}
Control* Control::GetRotationController() {
  return nullptr;
}
Control* Control::GetScaleController() {
  return nullptr;
}

void Control::SetORT(int type, int side) {
  const uint32_t shift = SideShift(side);
  aflag = (aflag & ~(uint32_t{7} << shift)) | ((uint32_t(type) & 7) << shift);
}

int Control::GetORT(int side) const {
  return int((aflag >> SideShift(side)) & 7);
}

TimeValue Control::ApplyEase(TimeValue t, Interval& valid) {
  if (!ease_) return t;
  Interval curveValid = FOREVER;
  // Rounds to the nearest tick, halves upwards: 10.5 becomes 11 and -2.5 becomes -2.
  const double eased = std::floor(ease_->Evaluate(t, curveValid) + 0.5);
  Narrow(valid, curveValid);
  // The negated tests clamp before the cast, which is undefined for values out of range, and send
  // NaN to TIME_NegInfinity.
  if (!(eased > TIME_NegInfinity)) return TIME_NegInfinity;
  if (!(eased < TIME_PosInfinity)) return TIME_PosInfinity;
  return static_cast<TimeValue>(eased);
}

float Control::GetMultVal(TimeValue t, Interval& valid) {
  if (!multiplier_) return 1.0f;
  Interval curveValid = FOREVER;
  const float value = static_cast<float>(multiplier_->Evaluate(t, curveValid));
  Narrow(valid, curveValid);
  return value;
}
