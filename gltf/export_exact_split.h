#pragma once

#include <array>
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
// det U = det V = +1, singular triples keep their slot (matched by their u and v), near-equal
// singular values keep the previous sample's vectors, and quaternion signs follow the previous
// sample.
class ExactSplitter {
 public:
  // `ahead`: the singular vectors of the next sample whose singular values do not tie, if any;
  // where this sample's values tie, its free vectors are those (as near the previous sample's
  // slots as they go), so that leaving a tie does not turn the child at once.
  ExactSample Next(const Affine& a, const Mat3* ahead = nullptr);

 private:
  Mat3 TieReference(const Mat3* ahead) const;
  Mat3 MatchedV(const Svd3& raw, const Mat3* ahead) const;
  Mat3 CompletedU(const Mat3& a, const Mat3& v, Vec3& sigma, std::array<bool, 3>& zero) const;
  void PlaceMirror(Mat3& u, Vec3& sigma, const std::array<bool, 3>& zero);

  Mat3 u_ = Identity(), v_ = Identity();
  Vec3 sigma_{1, 1, 1};
  int mirrorSlot_ = -1;  // the slot whose scale carried the mirror's sign, or -1
  Quaternion outer_, inner_;
};

// Splits a whole sequence, each tie looking ahead to the next sample without one.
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
