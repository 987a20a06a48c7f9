#pragma once

#include <memory>

#include "schemes/scheme_control.h"
#include "schemes/smooth_blend.h"

// "Smooth Transform": every key gets a velocity from itself and its neighbours; inside a
// segment the two end keys, each carried along by the other key's velocity, are blended
// with trigonometric weights, so the path passes every key with matching rates.
class SmoothTransform : public SchemeControl<SmoothTransform> {
 public:
  static constexpr const char* kClassName = "Smooth Transform";
  static constexpr Class_ID kClassID{0x6d375c8d, 0x09150cd0};

  explicit SmoothTransform(int loading) : SchemeControl(loading) {}

  Matrix3 EvalSegment(int segment, double seconds) override;
  void ComputeSegment(int index) override;
  void UpdateSegmentsAt(int index) override;
  Matrix3 EvalBeyondKeys(TimeValue start, TimeValue end, TimeValue t) override;
  bool AskForSegment(int segment, DecompositionRequests& requests) override;
  bool AskBeyondKeys(TimeValue start, TimeValue end, TimeValue t,
                     DecompositionRequests& requests) override;

  using BlendPath = ::BlendPath;

  // segments, entry i: the velocity V_i of key i (acting on the right for even i, on the
  // left for odd).

 private:
  friend struct SmoothTransformTesting;

  // Key i's velocity from its neighbours; also writes its duration when a key follows.
  Matrix3 KeyVelocity(int i);
  Matrix3 ThreePointVelocity(int i, double d0, double d1);
  // The rate of the segment from key `from` to the next, on the side key i's velocity uses.
  Matrix3 OneSidedRate(int i, int from, double seconds);
  Matrix3 StepSeenBy(int i, int from) const;
  double SecondsBetween(int a, int b) const;

  // Whether keys i-1 .. i+2 (those that exist) all have determinants of one sign.
  bool SameHandednessAround(int i) const;
  SegmentInputs InputsOf(int i) const;
  // The key whose velocity carries the value beyond the keys at t; -1 when the end key holds.
  int KeyBeyondKeys(TimeValue start, TimeValue t) const;

  // What playback raises over and over: the key velocities' decompositions and the blends of
  // the last two segments evaluated (about 14 KB), and for scrubbing up to kKeptSegments of
  // each while the host's budget allows (1.1 KB a velocity, 4.5 KB a blend). Made on the
  // first evaluation, so clones and undo copies start without; every entry is checked
  // against the inputs it was made from before it is used.
  static constexpr int kFreeBlends = 2;
  struct Kept {
    VelocityPowers velocities;
    KeptValues<SegmentInputs, SegmentBlend, kFreeBlends, kKeptSegments> blends;
    SegmentBlend& BlendFor(const SegmentInputs& in);
    // Asks for what evaluating the blend of `in` needs and is not kept: the velocities'
    // decompositions first, then, with those kept, the blend operand's. True when it asked.
    bool AskFor(const SegmentInputs& in, DecompositionRequests& requests);
    bool AskForVelocities(const SegmentInputs& in, DecompositionRequests& requests);
  };
  struct PendingBlend;
  Kept* KeptState();
  std::unique_ptr<Kept> kept_;
};
