#include "schemes/smooth_transform.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/affine_power.h"
#include "engine/block_power.h"
#include "engine/eigenvalues.h"
#include "schemes/blend_factors.h"

namespace {

constexpr double kPi = 3.141592653589793;

double Determinant(const Matrix3& m) {
  const double a = m[0][0], b = m[0][1], c = m[0][2];
  const double d = m[1][0], e = m[1][1], f = m[1][2];
  const double g = m[2][0], h = m[2][1], k = m[2][2];
  return (a * (e * k - f * h) - b * (d * k - f * g)) + c * (d * h - e * g);
}

// +1 or -1 by the sign of the linear part's determinant; 0 when it has none (singular or NaN).
int Handedness(const Matrix3& m) {
  const double det = Determinant(m);
  return det > 0.0 ? 1 : (det < 0.0 ? -1 : 0);
}

bool HasNegativeRealEigenvalue(const Matrix3& m) {
  Complex roots[4];
  ComputeEigenvalues(m, roots);
  // Entry 0 is the homogeneous row's 1; the linear part's roots follow.
  return IsNegativeReal(roots[1]) || IsNegativeReal(roots[2]) || IsNegativeReal(roots[3]);
}

// The start key carried on by the end key's velocity for k seconds, with its inverse. With a
// negative real eigenvalue, mode-0 powers are no one-parameter group: Pow(V, k) * Pow(V, -k)
// can be far from the identity, and the end factor at the segment start is exactly
// Pow(V, -k). Carrying by its inverse instead makes the two cancel, so the path meets the
// start key. The rule is decided on the stored float velocity for either precision.
template <class M>
Carry<M> StartKeyCarry(bool negativeEnd, const M& endVelocity, double k) {
  if (negativeEnd) {
    const M inverse = AffinePow(endVelocity, -k);
    return {Inverse(inverse), inverse};
  }
  const M forward = AffinePow(endVelocity, k);
  return {forward, Inverse(forward)};
}

// An odd segment's start velocity acts on the left and the end velocity on the right; an even
// segment's the other way round.
template <class M>
BlendFactors<M> FormBlendFactors(bool odd, bool negativeEnd, const M& startVelocity,
                                 const M& endVelocity, const M& start, const M& end, double k) {
  BlendFactors<M> f;
  f.carry = StartKeyCarry(negativeEnd, endVelocity, k);
  f.P = AffinePow(startVelocity, k);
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

template <class M>
M BlendAt(const BlendFactors<M>& f, bool odd, const M& startVelocity, const M& endVelocity,
          double k, double theta, double phi) {
  const M startFactor = AffinePow(startVelocity, k * std::sin(phi));
  const M endFactor = AffinePow(endVelocity, -(k * std::cos(phi)));
  const double q = 0.5 - std::cos(theta) * 0.5;
  if (odd) return (startFactor * (AffinePow(f.Y, q) * f.Ks)) * endFactor;
  return (endFactor * (f.Ks * AffinePow(f.Y, q))) * startFactor;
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

}  // namespace

SmoothTransform::~SmoothTransform() {
  segments.Free();
}

MatrixKeyControl* SmoothTransform::NewOfSameClass(int loading) {
  return new (std::nothrow) SmoothTransform(loading);
}

int SmoothTransform::CopySegments(MatrixKeyControl* target, MatrixKeyControl* source) {
  auto* to = dynamic_cast<SmoothTransform*>(target);
  auto* from = dynamic_cast<SmoothTransform*>(source);
  if (!to || !from) return -1;
  return to->segments.CopyFrom(from->segments);
}

void SmoothTransform::ComputeSegment(int i) {
  const int count = keys.Count();
  if (i < 0 || i >= count) return;
  SetPowerMode(0);
  if (count == 1) return;  // a single key has no velocity to derive
  segments[i] = KeyVelocity(i);
}

void SmoothTransform::UpdateSegmentsAt(int k) {
  // Every later key's parity, and so the side its velocity acts on, may have changed.
  for (int j = k - 1; j < keys.Count(); ++j) ComputeSegment(j);
}

Matrix3 SmoothTransform::KeyVelocity(int i) {
  const bool hasNext = i + 1 < keys.Count();
  double d1 = 0.0;
  if (hasNext) {
    d1 = SecondsBetween(i, i + 1);
    keys[i].duration = d1;
  }
  if (i == 0) return OneSidedRate(i, 0, d1);
  const double d0 = SecondsBetween(i - 1, i);
  if (!hasNext) return OneSidedRate(i, i - 1, d0);
  const double sum = d1 + d0;
  // Two keys at one time (until a drag's keys are merged) leave the three-point weights
  // without a denominator. The key then takes the rate of the segment beside it that still
  // has a length, so that segment runs as if its coinciding neighbour were not there.
  if (d1 == 0.0 || d0 == 0.0 || sum == 0.0)
    return d1 != 0.0 ? OneSidedRate(i, i, d1) : OneSidedRate(i, i - 1, d0);
  return ThreePointVelocity(i, d0, d1);
}

Matrix3 SmoothTransform::ThreePointVelocity(int i, double d0, double d1) {
  const double sum = d1 + d0;
  const double e1 = d1 / (sum * d0);
  const double e2 = d0 / (sum * d1);
  if (i % 2 == 1) {
    const Matrix3 back = AffinePow(StepSeenBy(i, i - 1), e1);
    const Matrix3 forward = AffinePow(StepSeenBy(i, i), e2);
    return forward * back;
  }
  const Matrix3 forward = AffinePow(StepSeenBy(i, i), e2);
  const Matrix3 back = AffinePow(StepSeenBy(i, i - 1), e1);
  return back * forward;
}

Matrix3 SmoothTransform::OneSidedRate(int i, int from, double seconds) {
  // A segment of no length has no rate: the key holds still (the identity velocity).
  if (seconds == 0.0) return Matrix3(1);
  return AffinePow(StepSeenBy(i, from), 1.0 / seconds);
}

Matrix3 SmoothTransform::StepSeenBy(int i, int from) const {
  const Matrix3& a = keys[from].value;
  const Matrix3& b = keys[from + 1].value;
  // Odd keys' velocities act on the left, even keys' on the right.
  return i % 2 == 1 ? b * Inverse(a) : Inverse(a) * b;
}

double SmoothTransform::SecondsBetween(int a, int b) const {
  return TicksToSeconds(int64_t(keys[b].time) - keys[a].time);
}

Matrix3 SmoothTransform::EvalSegment(int i, double s) {
  SetPowerMode(0);
  const double duration = keys[i].duration;
  // A stale zero length (keys sharing a time during a drag) has no path; hold the key.
  if (duration == 0.0) return keys[i].value;
  // No path of invertible matrices joins keys of opposite handedness, so velocities next to
  // such a step mean nothing; the plain power path still passes through both keys.
  if (!SameHandednessAround(i)) return LinearPath(i, s / duration);
  return Blend(i, s, duration);
}

bool SmoothTransform::SameHandednessAround(int i) const {
  const int first = std::max(i - 1, 0);
  const int last = std::min(i + 2, keys.Count() - 1);
  const int sign = Handedness(keys[first].value);
  if (sign == 0) return false;
  for (int j = first + 1; j <= last; ++j)
    if (Handedness(keys[j].value) != sign) return false;
  return true;
}

Matrix3 SmoothTransform::LinearPath(int i, double u) const {
  const Matrix3& start = keys[i].value;
  return start * AffinePow(Inverse(start) * keys[i + 1].value, u);
}

namespace {

// The exponent 2T/pi by which each key is carried towards the other.
double CarrySeconds(double duration) {
  const double w = kPi / duration;
  const double h = w * 0.5;
  return 1.0 / h;
}

BlendFactors<Matrix3> FloatBlendFactors(const SmoothTransform& c, int i, double k) {
  const Matrix3& endVelocity = c.segments[i + 1];
  return FormBlendFactors(i % 2 == 1, HasNegativeRealEigenvalue(endVelocity), c.segments[i],
                          endVelocity, c.keys[i].value, c.keys[i + 1].value, k);
}

// One decision per segment: whether the float blend returns to both keys, and how much a
// rounding next to them is magnified.
SmoothTransform::BlendPath ChooseBlendPath(const BlendFactors<Matrix3>& f, bool odd,
                                           const Matrix3& start, const Matrix3& end) {
  const double r0 = 1.0 + Largest(start);
  const double r1 = 1.0 + Largest(end);
  const double d0 =
      odd ? Farthest(f.Ks * f.carry.inverse, start) : Farthest(f.carry.inverse * f.Ks, start);
  const double d1 = odd ? Farthest(f.P * (f.Y * f.Ks), end) : Farthest((f.Ks * f.Y) * f.P, end);
  const double a0 = (Largest(f.carry.inverse) * Largest(f.Ks)) / r0;
  const double a1 = ((Largest(f.P) * Largest(f.Y)) * Largest(f.Ks)) / r1;
  if (d0 <= kRoundTripLimit * r0 && d1 <= kRoundTripLimit * r1 && a0 <= kFloatMagnificationLimit &&
      a1 <= kFloatMagnificationLimit)
    return SmoothTransform::BlendPath::kFloat;
  if (a0 <= kDoubleMagnificationLimit && a1 <= kDoubleMagnificationLimit)
    return SmoothTransform::BlendPath::kDouble;
  return SmoothTransform::BlendPath::kLinear;
}

}  // namespace

SmoothTransform::BlendPath SmoothTransform::SegmentBlendPath(int i) const {
  const double k = CarrySeconds(keys[i].duration);
  return ChooseBlendPath(FloatBlendFactors(*this, i, k), i % 2 == 1, keys[i].value,
                         keys[i + 1].value);
}

Matrix3 SmoothTransform::Blend(int i, double s, double duration) const {
  const double k = CarrySeconds(duration);
  const BlendFactors<Matrix3> f = FloatBlendFactors(*this, i, k);
  return BlendOn(ChooseBlendPath(f, i % 2 == 1, keys[i].value, keys[i + 1].value), f, i, s,
                 duration);
}

Matrix3 SmoothTransform::EvalSegmentOn(BlendPath path, int i, double s) const {
  const double duration = keys[i].duration;
  return BlendOn(path, FloatBlendFactors(*this, i, CarrySeconds(duration)), i, s, duration);
}

Matrix3 SmoothTransform::BlendOn(BlendPath path, const BlendFactors<Matrix3>& f, int i, double s,
                                 double duration) const {
  const double w = kPi / duration;
  const double h = w * 0.5;
  const double k = 1.0 / h;
  const double theta = w * s;
  const double phi = h * s;
  const bool odd = i % 2 == 1;
  if (path == BlendPath::kFloat)
    return BlendAt(f, odd, segments[i], segments[i + 1], k, theta, phi);
  if (path == BlendPath::kLinear) return LinearPath(i, s / duration);
  // Keys and velocities widen exactly; only the result is rounded.
  const Affine64 startVelocity = Widen(segments[i]);
  const Affine64 endVelocity = Widen(segments[i + 1]);
  const BlendFactors<Affine64> wide =
      FormBlendFactors(odd, HasNegativeRealEigenvalue(segments[i + 1]), startVelocity, endVelocity,
                       Widen(keys[i].value), Widen(keys[i + 1].value), k);
  return Narrow(BlendAt(wide, odd, startVelocity, endVelocity, k, theta, phi));
}

Matrix3 SmoothTransform::EvalBeyondKeys(TimeValue start, TimeValue, TimeValue t) {
  const int c = t < start ? 0 : keys.Count() - 1;
  SetPowerMode(0);
  const double s = TicksToSeconds(int64_t(t) - keys[c].time);
  const Matrix3 motion = AffinePow(segments[c], s);
  return c % 2 == 1 ? motion * keys[c].value : keys[c].value * motion;
}
