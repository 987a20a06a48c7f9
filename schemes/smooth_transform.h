#pragma once

#include "controller/matrix_key_control.h"
#include "schemes/blend_factors.h"
#include "schemes/segment_table.h"

// "Smooth Transform": every key gets a velocity from itself and its neighbours; inside a
// segment the two end keys, each carried along by the other key's velocity, are blended
// with trigonometric weights, so the path passes every key with matching rates.
class SmoothTransform : public MatrixKeyControl {
 public:
  static constexpr const char* kClassName = "Smooth Transform";
  static constexpr Class_ID kClassID{0x6d375c8d, 0x09150cd0};

  explicit SmoothTransform(int loading) : MatrixKeyControl(loading) {}
  ~SmoothTransform() override;

  void ClassDisplayName(CStr& name) override { name = kClassName; }
  Class_ID ClassID() override { return kClassID; }

  MatrixKeyControl* NewOfSameClass(int loading) override;
  int CopySegments(MatrixKeyControl* target, MatrixKeyControl* source) override;
  int InsertSegment(int index) override { return InsertSegmentEntry(segments, index); }
  int DeleteSegment(int index) override { return DeleteSegmentEntry(segments, index); }
  Matrix3 EvalSegment(int segment, double seconds) override;
  void ComputeSegment(int index) override;
  void UpdateSegmentsAt(int index) override;
  Matrix3 EvalBeyondKeys(TimeValue start, TimeValue end, TimeValue t) override;

  // How a segment blends its carried keys: in float; in double, where float roundings next
  // to the keys would be magnified past what a float holds (fast turns with shear); or along
  // the plain power path, where even double cannot hold the cancellation.
  enum class BlendPath { kFloat, kDouble, kLinear };
  // The path segment i takes (keys i-1 to i+2 of one handedness); decided once per segment.
  BlendPath SegmentBlendPath(int i) const;
  // Segment i at s seconds along the given path, whatever the decision would be.
  Matrix3 EvalSegmentOn(BlendPath path, int i, double s) const;

  // Entry i: the velocity V_i of key i (acting on the right for even i, on the left for odd).
  SegmentTable segments;

 private:
  // Key i's velocity from its neighbours; also writes its duration when a key follows.
  Matrix3 KeyVelocity(int i);
  Matrix3 ThreePointVelocity(int i, double d0, double d1);
  // The rate of the segment from key `from` to the next, on the side key i's velocity uses.
  Matrix3 OneSidedRate(int i, int from, double seconds);
  Matrix3 StepSeenBy(int i, int from) const;
  double SecondsBetween(int a, int b) const;

  // Whether keys i-1 .. i+2 (those that exist) all have determinants of one sign.
  bool SameHandednessAround(int i) const;
  Matrix3 LinearPath(int i, double u) const;
  // The trigonometric blend of segment i's two carried end keys.
  Matrix3 Blend(int i, double s, double duration) const;
  Matrix3 BlendOn(BlendPath path, const BlendFactors<Matrix3>& f, int i, double s,
                  double duration) const;
};
