#pragma once

#include <array>
#include <span>
#include <vector>

#include "gltf/export_linear3.h"
#include "gltf/export_quaternion.h"
#include "gltf/export_svd3.h"

namespace gltf_export {

// One sample of the two-node form. The outer node carries translation, rotation `outer` (U)
// and scale (Σ); its child carries rotation `inner` (Vᵀ). Together: T·U·Σ·Vᵀ, any affine map.
struct ExactSample {
  Vec3 translation{};
  Quaternion outer;
  Vec3 scale{};  // a mirror's sign on at most one axis
  Quaternion inner;
};

// Splits a sequence of affine maps, each by a singular value decomposition chosen nearest
// the previous sample's, so that glTF's per-channel interpolation plays the motion smoothly:
// det U = det V = +1, singular triples keep their slot (matched by their u and v) and face the
// previous sample's (by v alone where a scale may have changed sign), near-equal singular values
// keep the previous sample's vectors, and quaternion signs follow the previous sample.
class ExactSplitter {
 public:
  // The samples after the one being split: their maps, singular value decompositions and
  // `ahead`s.
  struct Lookahead {
    std::span<const Affine> maps;
    std::span<const Svd3> raws;
    std::span<const Mat3* const> aheads;
  };

  // `ahead`: the singular vectors of the next sample whose singular values do not tie, if any;
  // where this sample's values tie, its free vectors are those (as near the previous sample's
  // slots as they go), so that leaving a tie does not turn the child at once.
  // `following`: the samples after this one, if known. At a singular sample, of the
  // decompositions that differ by signs (of singular pairs, of the vectors at the zero scale,
  // which scale has the mirror's) the one whose poses played halfway to the previous sample and
  // to the next one (as split after it) come nearest the means of their maps; the rules' own
  // unless another is clearly nearer. A new mirror's sign goes on the scale that is smallest
  // where the mirror leaves.
  ExactSample Next(const Affine& a, const Mat3* ahead = nullptr,
                   const Lookahead* following = nullptr);

 private:
  // One decomposition of a sample's map, and the slot that keeps its mirror's sign, or -1.
  struct Choice {
    Mat3 u, v;
    Vec3 sigma{};
    int mirrorSlot = -1;
  };

  Mat3 TieReference(const Mat3* ahead) const;
  // Where a scale passes zero its u turns round: so where this sample or the previous one is
  // singular, or a mirror comes or goes, v alone says which way a singular pair faces.
  bool ScaleMayChangeSign(const Mat3& a, const Svd3& raw) const;
  Mat3 MatchedV(const Svd3& raw, const Mat3* ahead, bool byVAlone) const;
  Mat3 CompletedU(const Mat3& a, const Mat3& v, Vec3& sigma, std::array<bool, 3>& zero) const;
  // Signs Σ so that a mirror's sign is on one scale at most; returns the slot that keeps it.
  // `atEnd`: the scales where a new mirror would leave, if known.
  int PlaceMirror(Mat3& u, Vec3& sigma, const std::array<bool, 3>& zero, const Vec3* atEnd) const;
  // The split by the rules above, without looking ahead.
  Choice RuleChoice(const Affine& a, const Svd3& raw, const Mat3* ahead, std::array<bool, 3>& zero,
                    const Vec3* atEnd = nullptr) const;
  // The decompositions of a singular sample's map that differ from `rule` by signs; the rule's
  // own first.
  static std::vector<Choice> SignChoices(const Choice& rule, const std::array<bool, 3>& zero);
  // The scales, slot by slot, at the first sample after `c` that has no mirror or is singular;
  // zero when the mirror stays to the end.
  Vec3 ScaleWhereMirrorLeaves(const Affine& a, const Choice& c, const Lookahead& following) const;
  ExactSample SampleOf(const Affine& a, const Choice& c) const;
  double MissToPrevious(const Affine& a, const Choice& c) const;
  Choice NearestToPrevious(const Affine& a, const Choice& rule,
                           const std::array<bool, 3>& zero) const;
  Choice BestAtSingular(const Affine& a, const Choice& rule, const std::array<bool, 3>& zero,
                        const Lookahead& following) const;
  // Takes `c` as this sample's decomposition.
  ExactSample Keep(const Affine& a, const Choice& c);

  Mat3 u_ = Identity(), v_ = Identity();
  Vec3 sigma_{1, 1, 1};
  int mirrorSlot_ = -1;  // the slot whose scale carried the mirror's sign, or -1
  Quaternion outer_, inner_;
  bool started_ = false;  // whether a sample came before
  ExactSample previous_;
  Mat3 previousMap_;
};

// Splits a whole sequence, each tie looking ahead to the next sample without one, each
// singular sample to the next sample and each new mirror to where it leaves.
std::vector<ExactSample> SplitSequence(const std::vector<Affine>& maps);

// The map a sample stands for.
Affine Recompose(const ExactSample& s);

// Singular values that agree within this fraction of the largest count as equal (and those
// within it of zero as zero): their vectors are the previous sample's.
inline constexpr double kSingularTie = 1e-6;

// Whether any two of the descending singular values `sigma` tie: where they do, Next takes the
// free vectors from `ahead`.
bool SingularValuesTie(const Vec3& sigma);

}  // namespace gltf_export
