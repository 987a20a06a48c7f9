#include "schemes/smooth_blend.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "engine/affine_power.h"
#include "schemes/entrywise_blend.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The start key carried on by the end key's velocity for k seconds, with its inverse. With a
// negative real eigenvalue, mode-0 powers are no one-parameter group: Pow(V, k) * Pow(V, -k)
// can be far from the identity, and the end factor at the segment start is exactly
// Pow(V, -k). Carrying by its inverse instead makes the two cancel, so the path meets the
// start key. The rule is decided on the stored float velocity for either precision.
template <class M, class RaiseEnd>
Carry<M> StartKeyCarry(bool negativeEnd, RaiseEnd raiseEnd, double k) {
  if (negativeEnd) {
    const M inverse = raiseEnd(-k);
    return {Inverse(inverse), inverse};
  }
  const M forward = raiseEnd(k);
  return {forward, Inverse(forward)};
}

// An odd segment's start velocity acts on the left and the end velocity on the right; an even
// segment's the other way round. raiseStart (u) and raiseEnd (u) are the velocities' powers.
template <class M, class RaiseStart, class RaiseEnd>
BlendFactors<M> FormBlendFactors(bool odd, bool negativeEnd, RaiseStart raiseStart,
                                 RaiseEnd raiseEnd, const M& start, const M& end, double k) {
  BlendFactors<M> f;
  f.carry = StartKeyCarry<M>(negativeEnd, raiseEnd, k);
  f.P = raiseStart(k);
  f.back = Inverse(f.P);
  if (odd) {
    f.Ks = start * f.carry.forward;
    f.Ke = f.back * end;
    f.Y = f.Ke * Inverse(f.Ks);
  } else {
    f.Ks = f.carry.forward * start;
    f.Ke = end * f.back;
    f.Y = Inverse(f.Ks) * f.Ke;
  }
  return f;
}

template <class M, class RaiseStart, class RaiseEnd, class RaiseBlend>
M BlendAt(const BlendFactors<M>& f, bool odd, RaiseStart raiseStart, RaiseEnd raiseEnd,
          RaiseBlend raiseBlend, double k, double theta, double phi) {
  const M startFactor = raiseStart(k * std::sin(phi));
  const M endFactor = raiseEnd(-(k * std::cos(phi)));
  const double q = 0.5 - std::cos(theta) * 0.5;
  if (odd) return (startFactor * (raiseBlend(q) * f.Ks)) * endFactor;
  return (endFactor * (f.Ks * raiseBlend(q))) * startFactor;
}

// The largest absolute element of m, NaN when any is NaN.
double Largest(const Matrix3& m) {
  return LargestElement(Widen(m));
}

// The largest absolute difference of a's and b's elements, NaN when any is NaN.
double Farthest(const Matrix3& a, const Matrix3& b) {
  Affine64 d = Widen(a);
  const Affine64 w = Widen(b);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) d.m[r][c] -= w.m[r][c];
  return LargestElement(d);
}

// A float blend keeps to its keys while the round trips from each carried key back to its
// key stay within this, relative to 1 + |key| (ordinary key sets reach 3.2e-7)...
constexpr double kRoundTripLimit = 1e-6;
// ... and while one float rounding next to a key is magnified at most this much (ordinary
// key sets reach 214). Past it the cancellation needs double, up to the next limit; past
// that even double cannot hold it.
constexpr double kFloatMagnificationLimit = 1000.0;
constexpr double kDoubleMagnificationLimit = 1e10;

// The exponent 2T/pi by which each key is carried towards the other.
double CarrySeconds(double duration) {
  const double w = kPi / duration;
  const double h = w * 0.5;
  return 1.0 / h;
}

// The float factors, through the kept decompositions of the velocities.
BlendFactors<Matrix3> FloatBlendFactors(const SegmentInputs& in, VelocityPowers& velocities,
                                        double k) {
  auto raiseStart = [&](double u) { return velocities.Of(in.startVelocity)(u); };
  auto raiseEnd = [&](double u) { return velocities.Of(in.endVelocity)(u); };
  return FormBlendFactors<Matrix3>(in.index % 2 == 1, HasNegativeRealEigenvalue(in.endVelocity),
                                   raiseStart, raiseEnd, in.start, in.end, k);
}

// One decision per segment: whether the float blend returns to both keys, and how much a
// rounding next to them is magnified.
BlendPath ChooseBlendPath(const BlendFactors<Matrix3>& f, bool odd, const Matrix3& start,
                          const Matrix3& end) {
  const double r0 = 1.0 + Largest(start);
  const double r1 = 1.0 + Largest(end);
  const double d0 =
      odd ? Farthest(f.Ks * f.carry.inverse, start) : Farthest(f.carry.inverse * f.Ks, start);
  const double d1 = odd ? Farthest(f.P * (f.Y * f.Ks), end) : Farthest((f.Ks * f.Y) * f.P, end);
  const double a0 = (Largest(f.carry.inverse) * Largest(f.Ks)) / r0;
  const double a1 = ((Largest(f.P) * Largest(f.Y)) * Largest(f.Ks)) / r1;
  if (d0 <= kRoundTripLimit * r0 && d1 <= kRoundTripLimit * r1 && a0 <= kFloatMagnificationLimit &&
      a1 <= kFloatMagnificationLimit)
    return BlendPath::kFloat;
  if (a0 <= kDoubleMagnificationLimit && a1 <= kDoubleMagnificationLimit) return BlendPath::kDouble;
  return BlendPath::kLinear;
}

bool SameBits(const void* a, const void* b, std::size_t size) {
  return std::memcmp(a, b, size) == 0;
}

}  // namespace

bool SegmentInputs::operator==(const SegmentInputs& o) const {
  return index == o.index && SameBits(&duration, &o.duration, sizeof duration) &&
         sameHandedness == o.sameHandedness &&
         SameBits(&startVelocity, &o.startVelocity, sizeof(Matrix3)) &&
         SameBits(&endVelocity, &o.endVelocity, sizeof(Matrix3)) &&
         SameBits(&start, &o.start, sizeof(Matrix3)) && SameBits(&end, &o.end, sizeof(Matrix3));
}

BlendPath SegmentBlend::Decide(const SegmentInputs& in, VelocityPowers& velocities) {
  if (!in.sameHandedness || TouchesSingularKey(in.start, in.end)) return BlendPath::kLinear;
  const BlendFactors<Matrix3> f = FloatBlendFactors(in, velocities, CarrySeconds(in.duration));
  return ChooseBlendPath(f, in.index % 2 == 1, in.start, in.end);
}

bool SegmentBlend::TakesLinearPath(const SegmentInputs& in) {
  // A singular key's velocities are not finite; a segment at one takes the linear path.
  return !in.sameHandedness || TouchesSingularKey(in.start, in.end);
}

void SegmentBlend::Make(const SegmentInputs& in, VelocityPowers& velocities) {
  MakeFrom(in, velocities, TakesLinearPath(in) ? std::optional(BlendPath::kLinear) : std::nullopt);
}

void SegmentBlend::MakeOn(BlendPath path, const SegmentInputs& in, VelocityPowers& velocities) {
  MakeFrom(in, velocities, path);
}

bool SegmentBlend::Begin(const SegmentInputs& in, VelocityPowers& velocities, Matrix3& operand) {
  return BeginFrom(in, velocities,
                   TakesLinearPath(in) ? std::optional(BlendPath::kLinear) : std::nullopt, operand);
}

void SegmentBlend::Finish(const PowerDecomposition& operand) {
  blend_ = AffinePower(operand);
}

void SegmentBlend::MakeFrom(const SegmentInputs& in, VelocityPowers& velocities,
                            std::optional<BlendPath> path) {
  Matrix3 operand;
  if (BeginFrom(in, velocities, path, operand)) blend_ = AffinePower(operand, kSchemePowerMode);
}

bool SegmentBlend::BeginFrom(const SegmentInputs& in, VelocityPowers& velocities,
                             std::optional<BlendPath> path, Matrix3& operand) {
  in_ = in;
  k_ = CarrySeconds(in.duration);
  if (path == BlendPath::kLinear) return BeginLinear(operand);
  narrow_ = FloatBlendFactors(in, velocities, k_);
  path_ = path ? *path : ChooseBlendPath(narrow_, in.index % 2 == 1, in.start, in.end);
  return BeginAlong(operand);
}

bool SegmentBlend::BeginLinear(Matrix3& operand) {
  // No path of invertible matrices joins keys of opposite handedness, so velocities next to
  // such a step mean nothing; the plain power path still passes through both keys.
  path_ = BlendPath::kLinear;
  // Nor does any power path leave or reach a singular key: the keys are blended entrywise.
  entrywise_ = TouchesSingularKey(in_.start, in_.end);
  if (entrywise_) return false;
  operand = Inverse(in_.start) * in_.end;
  return true;
}

bool SegmentBlend::BeginAlong(Matrix3& operand) {
  if (path_ == BlendPath::kLinear) return BeginLinear(operand);
  if (path_ == BlendPath::kFloat) {
    operand = narrow_.Y;
    return true;
  }
  // Keys and velocities widen exactly; only the result is rounded.
  wideStartVelocity_ = AffinePower64(Widen(in_.startVelocity), kSchemePowerMode);
  wideEndVelocity_ = AffinePower64(Widen(in_.endVelocity), kSchemePowerMode);
  auto raiseStart = [&](double u) { return wideStartVelocity_(u); };
  auto raiseEnd = [&](double u) { return wideEndVelocity_(u); };
  wide_ = FormBlendFactors<Affine64>(in_.index % 2 == 1, HasNegativeRealEigenvalue(in_.endVelocity),
                                     raiseStart, raiseEnd, Widen(in_.start), Widen(in_.end), k_);
  wideBlend_ = AffinePower64(wide_.Y, kSchemePowerMode);
  return false;
}

Matrix3 SegmentBlend::At(double s, VelocityPowers& velocities) const {
  const double duration = in_.duration;
  if (path_ == BlendPath::kLinear) {
    const double u = s / duration;
    if (entrywise_) return EntrywiseBlend(in_.start, in_.end, u);
    return in_.start * blend_(u);
  }
  const double w = kPi / duration;
  const double h = w * 0.5;
  const double k = 1.0 / h;
  const double theta = w * s;
  const double phi = h * s;
  const bool odd = in_.index % 2 == 1;
  if (path_ == BlendPath::kFloat) {
    auto raiseStart = [&](double u) { return velocities.Of(in_.startVelocity)(u); };
    auto raiseEnd = [&](double u) { return velocities.Of(in_.endVelocity)(u); };
    auto raiseBlend = [&](double u) { return blend_(u); };
    return BlendAt(narrow_, odd, raiseStart, raiseEnd, raiseBlend, k, theta, phi);
  }
  auto raiseStart = [&](double u) { return wideStartVelocity_(u); };
  auto raiseEnd = [&](double u) { return wideEndVelocity_(u); };
  auto raiseBlend = [&](double u) { return wideBlend_(u); };
  return Narrow(BlendAt(wide_, odd, raiseStart, raiseEnd, raiseBlend, k, theta, phi));
}
