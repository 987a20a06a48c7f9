#pragma once

#include <optional>

#include "engine/affine64.h"
#include "engine/affine_power.h"
#include "hostapi/matrix3.h"
#include "schemes/blend_factors.h"
#include "schemes/power_cache.h"

// How a smooth segment blends its carried keys: in float; in double, where float roundings
// next to the keys would be magnified past what a float holds (fast turns with shear); or
// along the plain power path, where even double cannot hold the cancellation, or where the
// keys around the segment differ in handedness (for a segment at a singular key, which has
// no power path, the linear path is the entrywise blend of its keys).
enum class BlendPath { kFloat, kDouble, kLinear };

// The decompositions of the key velocities a controller raises, shared by the two segments
// that meet at a key and by the evaluation beyond the keys.
using VelocityPowers = PowerCache<4, kKeptSegments>;

// Everything a segment's blend is made from. A blend made from equal inputs is the same blend,
// whatever else about the controller changed.
struct SegmentInputs {
  int index = -1;
  double duration = 0.0;
  bool sameHandedness = false;  // keys index-1 .. index+2 all of one handedness
  Matrix3 startVelocity, endVelocity, start, end;

  bool operator==(const SegmentInputs& other) const;
};

// The part of a segment's blend that does not depend on the time: the carried keys, the blend
// operand and their decompositions, so that each evaluation raises three of them and
// decomposes nothing.
class SegmentBlend {
 public:
  // Made along the path decided for the inputs.
  void Make(const SegmentInputs& in, VelocityPowers& velocities);
  // Made along the given path, whatever the decision.
  void MakeOn(BlendPath path, const SegmentInputs& in, VelocityPowers& velocities);
  // Make in two steps, for a decomposition made ahead: Begin does all but decompose the blend
  // operand, and returns true, with `operand` set, when the blend awaits its decomposition (in
  // the schemes' mode), which Finish then takes.
  bool Begin(const SegmentInputs& in, VelocityPowers& velocities, Matrix3& operand);
  void Finish(const PowerDecomposition& operand);
  // Whether the blend of these inputs takes the linear path, which raises no velocities.
  static bool TakesLinearPath(const SegmentInputs& in);

  const SegmentInputs& inputs() const { return in_; }
  BlendPath path() const { return path_; }
  // The segment's value s seconds after its start key.
  Matrix3 At(double s, VelocityPowers& velocities) const;

  // The path the decision takes for these inputs.
  static BlendPath Decide(const SegmentInputs& in, VelocityPowers& velocities);

 private:
  // Along `path`, or the decided path when none is given.
  void MakeFrom(const SegmentInputs& in, VelocityPowers& velocities, std::optional<BlendPath> path);
  // The same but for the blend operand's decomposition: true, with `operand` set, when that
  // is still to make.
  bool BeginFrom(const SegmentInputs& in, VelocityPowers& velocities, std::optional<BlendPath> path,
                 Matrix3& operand);
  bool BeginLinear(Matrix3& operand);
  // The decompositions of the path set in path_, from the float factors.
  bool BeginAlong(Matrix3& operand);

  SegmentInputs in_;
  BlendPath path_ = BlendPath::kLinear;
  bool entrywise_ = false;  // the linear path of a segment at a singular key
  double k_ = 0.0;          // 2T/pi, the carry's exponent
  BlendFactors<Matrix3> narrow_;
  BlendFactors<Affine64> wide_;
  // Y's powers on the float path; the step Inverse (start) x end's on the linear one.
  AffinePower blend_;
  // The double path's: Y's and the velocities'.
  AffinePower64 wideBlend_, wideStartVelocity_, wideEndVelocity_;
};
