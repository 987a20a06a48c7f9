#pragma once

#include <memory>

#include "schemes/power_cache.h"
#include "schemes/scheme_control.h"

// "Linear Transform": between two keys the value moves along the matrix power path
// M_i * (Inverse(M_i) * M_i+1)^u, u growing in proportion to time; a segment with a singular
// key at either end, which has no such path, blends its keys entrywise.
class LinearTransform : public SchemeControl<LinearTransform> {
 public:
  static constexpr const char* kClassName = "Linear Transform";
  static constexpr Class_ID kClassID{0x0a562ca3, 0x6fca2bdf};

  explicit LinearTransform(int loading) : SchemeControl(loading) {}
  ~LinearTransform() override;

  int InsertSegment(int index) override;
  int DeleteSegment(int index) override;
  Matrix3 EvalSegment(int segment, double seconds) override;
  void ComputeSegment(int index) override;
  void UpdateSegmentsAt(int index) override;
  Matrix3 EvalBeyondKeys(TimeValue start, TimeValue end, TimeValue t) override;
  bool AskForSegment(int segment, DecompositionRequests& requests) override;
  bool AskBeyondKeys(TimeValue start, TimeValue end, TimeValue t,
                     DecompositionRequests& requests) override;

  // segments, entry i: the segment step Inverse(M_i) * M_i+1; the last key's is never used.
  // Entry i: whether segment i touches a singular key and so blends entrywise; index-aligned
  // with `segments`, false until the segment is computed.
  Tab<bool> blendsEntrywise;

 protected:
  int CopySchemeTables(const LinearTransform& from) override;

 private:
  // Segment i's step raised to u, through the decompositions kept for playback.
  Matrix3 RaiseStep(int i, double u);
  // Whether segment i moves along its step's powers, and the segment beyond the keys at t.
  bool RaisesStep(int i) const;
  int SegmentBeyondKeys(TimeValue start, TimeValue t) const;

  // Playback raises one segment's step at a time and the two ends' beyond the keys; four
  // decompositions (about 4.5 KB) hold them, and scrubbing at random times up to
  // kKeptSegments while the host's budget allows (1.1 KB each). Made on the first
  // evaluation, so clones and undo copies start without.
  static constexpr int kFreeSteps = 4;
  using StepPowers = PowerCache<kFreeSteps, kKeptSegments>;
  std::unique_ptr<StepPowers> steps_;
  // The kept decompositions, made on first use; null when memory ran out.
  StepPowers* Steps();
};
