#include "gltf/export_exact_split.h"

#include <algorithm>
#include <vector>

namespace gltf_export {

namespace {

using Group = std::vector<int>;  // indexes of raw singular triples

// Runs of the descending singular values whose neighbours agree within the tie tolerance.
std::vector<Group> TieGroups(const Vec3& sigma) {
  std::vector<Group> groups{{0}};
  for (int j = 1; j < 3; ++j) {
    if (sigma[j - 1] - sigma[j] <= kSingularTie * sigma[0])
      groups.back().push_back(j);
    else
      groups.push_back({j});
  }
  return groups;
}

// The previous sample's triple in one slot: v, and u with the sign of its scale, so that
// both are the directions of the singular triple as the map alone gives them.
struct Previous {
  Vec3 v, u;
};

// How much of the previous slot's vectors lie in the group's spaces: v's and u's together, so
// that where the singular vectors turn fast (near equal values) the match follows both.
double Overlap(const Svd3& raw, const Group& group, const Previous& previous) {
  double v = 0, u = 0;
  for (int j : group) {
    v += Dot(raw.v.col[j], previous.v) * Dot(raw.v.col[j], previous.v);
    u += Dot(raw.u.col[j], previous.u) * Dot(raw.u.col[j], previous.u);
  }
  return std::sqrt(v) + std::sqrt(u);
}

// Greedily gives each group as many slots as it has triples, largest overlap first.
std::vector<std::vector<int>> AssignSlots(const Svd3& raw, const std::vector<Group>& groups,
                                          const Previous (&previous)[3]) {
  std::vector<std::vector<int>> slots(groups.size());
  bool taken[3] = {false, false, false};
  for (int n = 0; n < 3; ++n) {
    double best = -1;
    size_t bestGroup = 0;
    int bestSlot = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
      if (slots[g].size() == groups[g].size()) continue;
      for (int i = 0; i < 3; ++i) {
        const double overlap = taken[i] ? -1 : Overlap(raw, groups[g], previous[i]);
        if (overlap > best) best = overlap, bestGroup = g, bestSlot = i;
      }
    }
    slots[bestGroup].push_back(bestSlot);
    taken[bestSlot] = true;
  }
  return slots;
}

double Largest(const Vec3& sigma) {
  return std::max({std::fabs(sigma[0]), std::fabs(sigma[1]), std::fabs(sigma[2])});
}

double Smallest(const Vec3& sigma) {
  return std::min({std::fabs(sigma[0]), std::fabs(sigma[1]), std::fabs(sigma[2])});
}

bool Singular(const std::array<bool, 3>& zero) {
  return zero[0] || zero[1] || zero[2];
}

// The first slot whose scale is zero.
int ZeroSlot(const std::array<bool, 3>& zero) {
  return zero[0] ? 0 : zero[1] ? 1 : 2;
}

// Misses that differ by less than this are the same: rounding, not a better choice.
double Margin(const Mat3& a) {
  return kSingularTie * (1 + std::max({Largest(a.col[0]), Largest(a.col[1]), Largest(a.col[2])}));
}

// The first of `choices` with the least `miss`, a later one winning only by more than
// `margin`: so the rule's own choice, which comes first, stands unless another is nearer.
// `atLeast` is a cheap bound below `miss`, which spares the choices it rules out.
template <typename Choice, typename Bound, typename Miss>
Choice Least(const std::vector<Choice>& choices, double margin, Bound atLeast, Miss miss) {
  Choice best = choices[0];
  double least = miss(best);
  for (size_t k = 1; k < choices.size(); ++k) {
    if (atLeast(choices[k]) >= least - margin) continue;
    const double m = miss(choices[k]);
    if (m < least - margin) best = choices[k], least = m;
  }
  return best;
}

// glTF's spherical interpolation halfway between q and r (facing each other): their
// normalised sum.
Quaternion Halfway(const Quaternion& q, const Quaternion& r) {
  const Quaternion sum{q.x + r.x, q.y + r.y, q.z + r.z, q.w + r.w};
  const double n = std::sqrt(Dot(sum, sum));
  return {sum.x / n, sum.y / n, sum.z / n, sum.w / n};
}

// How far the linear part played halfway between two samples is from the mean of their maps:
// near a singular pose, the mean is within a small share of the path.
double HalfwayMiss(const ExactSample& a, const ExactSample& b, const Mat3& mapA, const Mat3& mapB) {
  const Mat3 played = Product(
      ColumnsScaled(ToRotation(Halfway(a.outer, b.outer)), Scaled(Sum(a.scale, b.scale), 0.5)),
      ToRotation(Halfway(a.inner, b.inner)));
  double miss = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      miss = std::max(miss, std::fabs(played(i, j) - (mapA(i, j) + mapB(i, j)) / 2));
  return miss;
}

Vec3 Facing(const Vec3& v, const Vec3& previous) {
  return Dot(v, previous) < 0 ? Scaled(v, -1) : v;
}

// A pair of near-equal singular values spans the plane normal to `w`: keep the previous
// vectors, projected into it.
void FillPlane(Mat3& v, const Mat3& previousV, const Vec3& w, int a, int b) {
  Vec3 first = Difference(previousV.col[a], Scaled(w, Dot(w, previousV.col[a])));
  const double length = Norm(first);
  first = length > 1e-12 ? Scaled(first, 1 / length) : AnyPerpendicular(w);
  v.col[a] = first;
  v.col[b] = Facing(Cross(w, first), previousV.col[b]);
}

// A slot that may take a new mirror's sign.
struct MirrorSlot {
  int slot;
  double atEnd, scale, agreement;
};

// Nearer zero where the mirror leaves, then smaller, each beyond `tie`; then leaving U nearer
// the previous U.
bool Before(const MirrorSlot& a, const MirrorSlot& b, double tie) {
  if (std::fabs(a.atEnd - b.atEnd) > tie) return a.atEnd < b.atEnd;
  if (std::fabs(a.scale - b.scale) > tie) return a.scale < b.scale;
  return a.agreement > b.agreement;
}

// Where a mirror appears with none before it: on the smallest scale (the one that crossed
// zero), or at the first sample, which crossed nothing, on any. Among these, the one smallest
// where the mirror leaves (`atEnd`, slot by slot, when known: the one heading for zero), then
// the smallest, then where it leaves U nearest the previous U.
int NewMirrorSlot(const Mat3& u, const Vec3& sigma, int negative, const Mat3& previousU,
                  const Vec3* atEnd, bool first) {
  const double tie = kSingularTie * Largest(sigma);
  const bool anyScale = first && atEnd != nullptr;
  MirrorSlot best{-1, 0, 0, 0};
  for (int m = 0; m < 3; ++m) {
    if (!anyScale && std::fabs(sigma[m]) > Smallest(sigma) + tie) continue;
    MirrorSlot candidate{m, atEnd != nullptr ? std::fabs((*atEnd)[m]) : 0, std::fabs(sigma[m]), 0};
    for (int i = 0; i < 3; ++i) {
      const double sign = m != negative && (i == m || i == negative) ? -1 : 1;
      candidate.agreement += sign * Dot(u.col[i], previousU.col[i]);
    }
    if (best.slot < 0 || Before(candidate, best, tie)) best = candidate;
  }
  return best.slot;
}

// Determinant +1: where the matched vectors make a mirror, the one that agrees least with
// the reference turns round.
void MakeProper(Mat3& v, const Mat3& reference) {
  if (Det(v) >= 0) return;
  int weakest = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(Dot(v.col[i], reference.col[i])) <
        std::fabs(Dot(v.col[weakest], reference.col[weakest])))
      weakest = i;
  v.col[weakest] = Scaled(v.col[weakest], -1);
}

void Negate(Mat3& u, Vec3& sigma, int slot) {
  u.col[slot] = Scaled(u.col[slot], -1);
  sigma[slot] = -sigma[slot];
}

}  // namespace

Mat3 ExactSplitter::TieReference(const Mat3* ahead) const {
  if (ahead == nullptr) return v_;
  Mat3 reference;
  bool used[3] = {false, false, false}, filled[3] = {false, false, false};
  for (int n = 0; n < 3; ++n) {
    double best = -1;
    int bestJ = 0, bestI = 0;
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (!used[j] && !filled[i] && std::fabs(Dot(ahead->col[j], v_.col[i])) > best)
          best = std::fabs(Dot(ahead->col[j], v_.col[i])), bestJ = j, bestI = i;
    reference.col[bestI] = Facing(ahead->col[bestJ], v_.col[bestI]);
    used[bestJ] = filled[bestI] = true;
  }
  MakeProper(reference, v_);
  return reference;
}

Mat3 ExactSplitter::MatchedV(const Svd3& raw, const Mat3* ahead, bool byVAlone) const {
  const std::vector<Group> groups = TieGroups(raw.sigma);
  const Mat3 reference = groups.size() < 3 ? TieReference(ahead) : v_;
  if (groups.size() == 1) return reference;
  Previous previous[3];
  for (int i = 0; i < 3; ++i) previous[i] = {v_.col[i], Scaled(u_.col[i], sigma_[i] < 0 ? -1 : 1)};
  const std::vector<std::vector<int>> slots = AssignSlots(raw, groups, previous);
  Mat3 v;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].size() != 1) continue;
    const int i = slots[g][0], j = groups[g][0];
    const double agreement =
        Dot(raw.v.col[j], previous[i].v) + (byVAlone ? 0 : Dot(raw.u.col[j], previous[i].u));
    v.col[i] = agreement < 0 ? Scaled(raw.v.col[j], -1) : raw.v.col[j];
  }
  for (size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].size() != 2) continue;
    const Group& single = groups[1 - g];
    FillPlane(v, reference, raw.v.col[single[0]], slots[g][0], slots[g][1]);
  }
  MakeProper(v, v_);
  return v;
}

Mat3 ExactSplitter::CompletedU(const Mat3& a, const Mat3& v, Vec3& sigma,
                               std::array<bool, 3>& zero) const {
  Vec3 image[3];
  double largest = 0;
  for (int i = 0; i < 3; ++i) {
    image[i] = Apply(a, v.col[i]);
    sigma[i] = Norm(image[i]);
    largest = std::max(largest, sigma[i]);
  }
  for (int i = 0; i < 3; ++i) zero[i] = sigma[i] <= kSingularTie * largest;
  if (largest == 0) return u_;
  int order[3] = {0, 1, 2};
  std::stable_sort(order, order + 3, [&](int x, int y) { return sigma[x] > sigma[y]; });
  Mat3 u;
  const int first = order[0], second = order[1], third = order[2];
  u.col[first] = Scaled(image[first], 1 / sigma[first]);
  // A zero singular value leaves its direction free: keep the previous one.
  Vec3 x = zero[second] ? u_.col[second] : image[second];
  x = Difference(x, Scaled(u.col[first], Dot(x, u.col[first])));
  const double length = Norm(x);
  u.col[second] = length > 1e-12 * (zero[second] ? 1 : sigma[second])
                      ? Scaled(x, 1 / length)
                      : AnyPerpendicular(u.col[first]);
  u.col[third] = Cross(u.col[first], u.col[second]);
  if (Det(u) < 0) u.col[third] = Scaled(u.col[third], -1);
  // Signed along the chosen directions: a negative value is a mirror.
  for (int i : {second, third}) sigma[i] = Dot(u.col[i], image[i]);
  return u;
}

int ExactSplitter::PlaceMirror(Mat3& u, Vec3& sigma, const std::array<bool, 3>& zero,
                               const Vec3* atEnd) const {
  std::vector<int> negative;
  for (int i = 0; i < 3; ++i)
    if (sigma[i] < 0) negative.push_back(i);
  if (negative.size() >= 2) {  // two signs cancel: a half turn, not a mirror
    Negate(u, sigma, negative[0]);
    Negate(u, sigma, negative[1]);
    negative.erase(negative.begin(), negative.begin() + 2);
  }
  if (Singular(zero)) {
    // A singular map may or may not be a mirror: its sign goes on the zero scale, where it
    // leaves Σ as it is whether the mirror stays or goes.
    const int z = ZeroSlot(zero);
    if (negative.size() == 1 && !zero[negative[0]]) {
      Negate(u, sigma, negative[0]);
      Negate(u, sigma, z);
    }
    return negative.size() == 1 || mirrorSlot_ >= 0 ? z : -1;
  }
  if (negative.empty()) return -1;
  const int target =
      mirrorSlot_ >= 0 ? mirrorSlot_ : NewMirrorSlot(u, sigma, negative[0], u_, atEnd, !started_);
  if (target != negative[0]) {
    Negate(u, sigma, negative[0]);
    Negate(u, sigma, target);
  }
  return target;
}

std::vector<ExactSplitter::Choice> ExactSplitter::SignChoices(const Choice& rule,
                                                              const std::array<bool, 3>& zero) {
  // Each column sign pattern that keeps a rotation a rotation, on U and on V independently:
  // equal on both, a pair of singular vectors turns round; on one, a scale changes sign.
  static const Vec3 kProperSigns[4] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  std::vector<Choice> choices;
  for (const Vec3& onU : kProperSigns) {
    for (const Vec3& onV : kProperSigns) {
      Choice c{ColumnsScaled(rule.u, onU), ColumnsScaled(rule.v, onV), {}, -1};
      int negatives = 0;
      for (int i = 0; i < 3; ++i) {
        c.sigma[i] = onU[i] * onV[i] * rule.sigma[i];
        if (!zero[i] && c.sigma[i] < 0) ++negatives, c.mirrorSlot = i;
      }
      if (negatives > 1) continue;
      if (negatives == 0 && rule.mirrorSlot >= 0) c.mirrorSlot = ZeroSlot(zero);
      choices.push_back(c);
    }
  }
  return choices;
}

ExactSample ExactSplitter::SampleOf(const Affine& a, const Choice& c) const {
  return {a.translation, Following(FromRotation(c.u), outer_), c.sigma,
          Following(FromRotation(Transpose(c.v)), inner_)};
}

double ExactSplitter::MissToPrevious(const Affine& a, const Choice& c) const {
  return started_ ? HalfwayMiss(previous_, SampleOf(a, c), previousMap_, a.linear) : 0;
}

ExactSplitter::Choice ExactSplitter::NearestToPrevious(const Affine& a, const Choice& rule,
                                                       const std::array<bool, 3>& zero) const {
  auto missToPrevious = [&](const Choice& c) { return MissToPrevious(a, c); };
  return Least(
      SignChoices(rule, zero), Margin(a.linear), [](const Choice&) { return 0.0; }, missToPrevious);
}

ExactSplitter::Choice ExactSplitter::BestAtSingular(const Affine& a, const Choice& rule,
                                                    const std::array<bool, 3>& zero,
                                                    const Lookahead& following) const {
  if (following.maps.empty()) return NearestToPrevious(a, rule, zero);
  const Affine& next = following.maps[0];
  auto missToPrevious = [&](const Choice& c) { return MissToPrevious(a, c); };
  return Least(SignChoices(rule, zero), Margin(a.linear), missToPrevious, [&](const Choice& c) {
    ExactSplitter trial = *this;
    const ExactSample s = trial.Keep(a, c);
    // The next sample as it will be split after this choice, near enough.
    std::array<bool, 3> nextZero;
    Choice n = trial.RuleChoice(next, following.raws[0], following.aheads[0], nextZero);
    if (Singular(nextZero)) n = trial.NearestToPrevious(next, n, nextZero);
    return MissToPrevious(a, c) + HalfwayMiss(s, trial.SampleOf(next, n), a.linear, next.linear);
  });
}

ExactSample ExactSplitter::Keep(const Affine& a, const Choice& c) {
  previous_ = SampleOf(a, c);
  previousMap_ = a.linear;
  u_ = c.u;
  v_ = c.v;
  sigma_ = c.sigma;
  mirrorSlot_ = c.mirrorSlot;
  outer_ = previous_.outer;
  inner_ = previous_.inner;
  started_ = true;
  return previous_;
}

bool ExactSplitter::ScaleMayChangeSign(const Mat3& a, const Svd3& raw) const {
  if (!started_) return false;
  const bool singular = raw.sigma[2] <= kSingularTie * raw.sigma[0];
  const bool wasSingular = Smallest(sigma_) <= kSingularTie * Largest(sigma_);
  const bool mirrorComesOrGoes = Det(a) * sigma_[0] * sigma_[1] * sigma_[2] <= 0;
  return singular || wasSingular || mirrorComesOrGoes;
}

ExactSplitter::Choice ExactSplitter::RuleChoice(const Affine& a, const Svd3& raw, const Mat3* ahead,
                                                std::array<bool, 3>& zero,
                                                const Vec3* atEnd) const {
  Choice c;
  c.v = MatchedV(raw, ahead, ScaleMayChangeSign(a.linear, raw));
  c.u = CompletedU(a.linear, c.v, c.sigma, zero);
  c.mirrorSlot = PlaceMirror(c.u, c.sigma, zero, atEnd);
  return c;
}

Vec3 ExactSplitter::ScaleWhereMirrorLeaves(const Affine& a, const Choice& c,
                                           const Lookahead& following) const {
  ExactSplitter trial = *this;
  trial.Keep(a, c);
  for (size_t k = 0; k < following.maps.size(); ++k) {
    std::array<bool, 3> zero;
    const Choice n =
        trial.RuleChoice(following.maps[k], following.raws[k], following.aheads[k], zero);
    trial.Keep(following.maps[k], n);
    if (n.mirrorSlot < 0 || Singular(zero)) return n.sigma;
  }
  return {};  // the mirror stays: no scale tells the slots apart
}

ExactSample ExactSplitter::Next(const Affine& a, const Mat3* ahead, const Lookahead* following) {
  const Svd3 raw = SingularValueDecomposition(a.linear);
  std::array<bool, 3> zero;
  Choice c = RuleChoice(a, raw, ahead, zero);
  if (following != nullptr && Singular(zero)) {
    c = BestAtSingular(a, c, zero, *following);
  } else if (following != nullptr && mirrorSlot_ < 0 && c.mirrorSlot >= 0) {
    // Where a new mirror goes may depend on where it leaves.
    const Vec3 atEnd = ScaleWhereMirrorLeaves(a, c, *following);
    c = RuleChoice(a, raw, ahead, zero, &atEnd);
  }
  return Keep(a, c);
}

Affine Recompose(const ExactSample& s) {
  const Mat3 scaled = ColumnsScaled(ToRotation(s.outer), s.scale);
  return {Product(scaled, ToRotation(s.inner)), s.translation};
}

}  // namespace gltf_export

namespace gltf_export {

std::vector<ExactSample> SplitSequence(const std::vector<Affine>& maps) {
  std::vector<Svd3> raw;
  for (const Affine& a : maps) raw.push_back(SingularValueDecomposition(a.linear));
  // For each sample, the next one without tied singular values.
  std::vector<size_t> untied(maps.size(), maps.size());
  for (size_t i = maps.size(); i-- > 0;)
    untied[i] = TieGroups(raw[i].sigma).size() == 3 ? i
                : i + 1 < maps.size()               ? untied[i + 1]
                                                    : maps.size();
  std::vector<const Mat3*> aheads;
  for (size_t i = 0; i < maps.size(); ++i)
    aheads.push_back(untied[i] < maps.size() ? &raw[untied[i]].v : nullptr);
  ExactSplitter splitter;
  std::vector<ExactSample> samples;
  for (size_t i = 0; i < maps.size(); ++i) {
    const ExactSplitter::Lookahead following{std::span(maps).subspan(i + 1),
                                             std::span(raw).subspan(i + 1),
                                             std::span(aheads).subspan(i + 1)};
    samples.push_back(splitter.Next(maps[i], aheads[i], &following));
  }
  return samples;
}

}  // namespace gltf_export

namespace gltf_export {

bool SingularValuesTie(const Vec3& sigma) {
  return TieGroups(sigma).size() < 3;
}

}  // namespace gltf_export
