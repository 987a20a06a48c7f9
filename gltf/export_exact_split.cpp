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

// Where a mirror appears with none before it: on the smallest scale (the one that crossed
// zero); among equal ones, where it leaves U nearest the previous U.
int NewMirrorSlot(const Mat3& u, const Vec3& sigma, int negative, const Mat3& previousU) {
  const double largest = std::max({std::fabs(sigma[0]), std::fabs(sigma[1]), std::fabs(sigma[2])});
  const double smallest = std::min({std::fabs(sigma[0]), std::fabs(sigma[1]), std::fabs(sigma[2])});
  int best = -1;
  double bestAgreement = 0;
  for (int m = 0; m < 3; ++m) {
    if (std::fabs(sigma[m]) > smallest + kSingularTie * largest) continue;
    double agreement = 0;
    for (int i = 0; i < 3; ++i) {
      const double sign = m != negative && (i == m || i == negative) ? -1 : 1;
      agreement += sign * Dot(u.col[i], previousU.col[i]);
    }
    if (best < 0 || agreement > bestAgreement) best = m, bestAgreement = agreement;
  }
  return best;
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

Mat3 ExactSplitter::MatchedV(const Svd3& raw, const Mat3* ahead) const {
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
    const double agreement = Dot(raw.v.col[j], previous[i].v) + Dot(raw.u.col[j], previous[i].u);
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

void ExactSplitter::PlaceMirror(Mat3& u, Vec3& sigma, const std::array<bool, 3>& zero) {
  std::vector<int> negative;
  for (int i = 0; i < 3; ++i)
    if (sigma[i] < 0) negative.push_back(i);
  if (negative.size() >= 2) {  // two signs cancel: a half turn, not a mirror
    Negate(u, sigma, negative[0]);
    Negate(u, sigma, negative[1]);
    negative.erase(negative.begin(), negative.begin() + 2);
  }
  const bool singular = zero[0] || zero[1] || zero[2];
  if (negative.size() == 1) {
    const int target = mirrorSlot_ >= 0 ? mirrorSlot_ : NewMirrorSlot(u, sigma, negative[0], u_);
    if (target != negative[0]) {
      Negate(u, sigma, negative[0]);
      Negate(u, sigma, target);
    }
    mirrorSlot_ = target;
  } else if (singular && mirrorSlot_ >= 0 && !zero[mirrorSlot_]) {
    // A zero scale may take either sign: let the mirror stay where it was.
    const int z = zero[0] ? 0 : zero[1] ? 1 : 2;
    Negate(u, sigma, z);
    Negate(u, sigma, mirrorSlot_);
  } else if (!singular) {
    mirrorSlot_ = -1;
  }
}

ExactSample ExactSplitter::Next(const Affine& a, const Mat3* ahead) {
  const Svd3 raw = SingularValueDecomposition(a.linear);
  const Mat3 v = MatchedV(raw, ahead);
  Vec3 sigma;
  std::array<bool, 3> zero;
  Mat3 u = CompletedU(a.linear, v, sigma, zero);
  PlaceMirror(u, sigma, zero);
  u_ = u;
  v_ = v;
  sigma_ = sigma;
  outer_ = Following(FromRotation(u), outer_);
  inner_ = Following(FromRotation(Transpose(v)), inner_);
  return {a.translation, outer_, sigma, inner_};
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
  ExactSplitter splitter;
  std::vector<ExactSample> samples;
  for (size_t i = 0; i < maps.size(); ++i) {
    const Mat3* ahead = untied[i] < maps.size() ? &raw[untied[i]].v : nullptr;
    samples.push_back(splitter.Next(maps[i], ahead));
  }
  return samples;
}

}  // namespace gltf_export

namespace gltf_export {

bool SingularValuesTie(const Vec3& sigma) {
  return TieGroups(sigma).size() < 3;
}

}  // namespace gltf_export
