#include "schemes/smooth_transform.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "schemes/entrywise_blend.h"

namespace {

// +1 or -1 by the sign of the linear part's determinant; 0 when it has none (singular or NaN).
int Handedness(const Matrix3& m) {
  const double det = LinearDeterminant(m);
  return det > 0.0 ? 1 : (det < 0.0 ? -1 : 0);
}

}  // namespace

void SmoothTransform::ComputeSegment(int i) {
  const int count = keys.Count();
  if (i < 0 || i >= count) return;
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
    const Matrix3 back = SchemePow(StepSeenBy(i, i - 1), e1);
    const Matrix3 forward = SchemePow(StepSeenBy(i, i), e2);
    return forward * back;
  }
  const Matrix3 forward = SchemePow(StepSeenBy(i, i), e2);
  const Matrix3 back = SchemePow(StepSeenBy(i, i - 1), e1);
  return back * forward;
}

Matrix3 SmoothTransform::OneSidedRate(int i, int from, double seconds) {
  // A segment of no length has no rate: the key holds still (the identity velocity).
  if (seconds == 0.0) return Matrix3(1);
  return SchemePow(StepSeenBy(i, from), 1.0 / seconds);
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
  const double duration = keys[i].duration;
  // A stale zero length (keys sharing a time during a drag) has no path; hold the key.
  if (duration == 0.0) return keys[i].value;
  const SegmentInputs in = InputsOf(i);
  Kept* kept = KeptState();
  if (!kept) {
    VelocityPowers velocities;
    SegmentBlend blend;
    blend.Make(in, velocities);
    return blend.At(s, velocities);
  }
  return kept->BlendFor(in).At(s, kept->velocities);
}

SegmentInputs SmoothTransform::InputsOf(int i) const {
  SegmentInputs in;
  in.index = i;
  in.duration = keys[i].duration;
  in.sameHandedness = SameHandednessAround(i);
  in.startVelocity = segments[i];
  in.endVelocity = segments[i + 1];
  in.start = keys[i].value;
  in.end = keys[i + 1].value;
  return in;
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

SmoothTransform::Kept* SmoothTransform::KeptState() {
  if (!kept_) kept_.reset(new (std::nothrow) Kept);
  return kept_.get();
}

SegmentBlend& SmoothTransform::Kept::BlendFor(const SegmentInputs& in) {
  if (SegmentBlend* kept = blends.Find(in)) return *kept;
  SegmentBlend& slot = blends.Slot(in);
  slot.Make(in, velocities);
  return slot;
}

int SmoothTransform::KeyBeyondKeys(TimeValue start, TimeValue t) const {
  const int c = t < start ? 0 : keys.Count() - 1;
  // An end segment at a singular key blends entrywise and gives the end key no velocity to
  // continue at: hold the end key, as Linear Transform does there.
  const int segment = c == 0 ? 0 : c - 1;
  return TouchesSingularKey(keys[segment].value, keys[segment + 1].value) ? -1 : c;
}

Matrix3 SmoothTransform::EvalBeyondKeys(TimeValue start, TimeValue, TimeValue t) {
  const int c = KeyBeyondKeys(start, t);
  if (c < 0) return keys[t < start ? 0 : keys.Count() - 1].value;
  const double s = TicksToSeconds(int64_t(t) - keys[c].time);
  Kept* kept = KeptState();
  const Matrix3 motion = kept ? kept->velocities.Of(segments[c])(s) : SchemePow(segments[c], s);
  return c % 2 == 1 ? motion * keys[c].value : keys[c].value * motion;
}

// A blend made but for its operand's decomposition, which the batch hands it; then kept.
struct SmoothTransform::PendingBlend final : DecompositionKeeper {
  explicit PendingBlend(Kept& into) : kept(into) {}
  void Keep(const Matrix3&, const PowerDecomposition& d) noexcept override {
    blend.Finish(d);
    if (!kept.blends.Find(blend.inputs())) kept.blends.Slot(blend.inputs()) = blend;
  }
  Kept& kept;
  SegmentBlend blend;
};

bool SmoothTransform::Kept::AskForVelocities(const SegmentInputs& in,
                                             DecompositionRequests& requests) {
  bool asked = velocities.AskFor(in.startVelocity, requests);
  if (!SameKeptKey(in.endVelocity, in.startVelocity))
    asked = velocities.AskFor(in.endVelocity, requests) || asked;
  return asked;
}

bool SmoothTransform::Kept::AskFor(const SegmentInputs& in, DecompositionRequests& requests) {
  // A kept float blend raises the velocities at every evaluation; the others hold their own.
  if (const SegmentBlend* kept = blends.Find(in))
    return kept->path() == BlendPath::kFloat && AskForVelocities(in, requests);
  if (!SegmentBlend::TakesLinearPath(in) && AskForVelocities(in, requests)) return true;
  std::unique_ptr<PendingBlend> pending(new (std::nothrow) PendingBlend(*this));
  if (!pending) return false;
  Matrix3 operand;
  if (pending->blend.Begin(in, velocities, operand)) {
    requests.Ask(operand, kSchemePowerMode, std::move(pending));
    return true;
  }
  // Made whole already (an entrywise blend, or one in double, which decomposes on its own).
  blends.Slot(in) = pending->blend;
  return false;
}

bool SmoothTransform::AskForSegment(int i, DecompositionRequests& requests) {
  if (keys[i].duration == 0.0) return false;
  Kept* kept = KeptState();
  if (!kept) return false;
  return kept->AskFor(InputsOf(i), requests);
}

bool SmoothTransform::AskBeyondKeys(TimeValue start, TimeValue, TimeValue t,
                                    DecompositionRequests& requests) {
  const int c = KeyBeyondKeys(start, t);
  Kept* kept = c < 0 ? nullptr : KeptState();
  return kept && kept->velocities.AskFor(segments[c], requests);
}
