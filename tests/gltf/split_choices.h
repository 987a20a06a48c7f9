#pragma once

// What glTF plays between two samples of the two-node split, and the best that the split's
// discrete choices at the two samples could play there.

#include <algorithm>
#include <vector>

#include "gltf/export_exact_split.h"
#include "gltf/export_test_maps.h"

namespace gltf_export {

// What glTF plays between two samples.
inline Affine Played(const ExactSample& a, const ExactSample& b, double u) {
  return Recompose({Lerp(a.translation, b.translation, u), Slerp(a.outer, b.outer, u),
                    Lerp(a.scale, b.scale, u), Slerp(a.inner, b.inner, u)});
}

// The decompositions of a sample's map that differ from it by discrete choices: which way each
// pair of singular vectors faces, which scale carries a mirror's sign (one at most), and which
// way the vectors of a zero scale face. Column signs with determinant +1, chosen on U and on V
// independently, make them all.
inline std::vector<ExactSample> DiscreteChoices(const ExactSample& s) {
  const Vec3 proper[4] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  const Mat3 u = ToRotation(s.outer), v = Transpose(ToRotation(s.inner));
  const double zero = kSingularTie * std::max({std::fabs(s.scale[0]), std::fabs(s.scale[1]),
                                               std::fabs(s.scale[2])});
  std::vector<ExactSample> choices;
  for (const Vec3& onU : proper) {
    for (const Vec3& onV : proper) {
      Vec3 scale;
      int negatives = 0;
      for (int i = 0; i < 3; ++i) {
        scale[i] = onU[i] * onV[i] * s.scale[i];
        negatives += scale[i] < -zero;
      }
      if (negatives > 1) continue;
      choices.push_back({s.translation, FromRotation(ColumnsScaled(u, onU)), scale,
                         FromRotation(Transpose(ColumnsScaled(v, onV)))});
    }
  }
  return choices;
}

// The least that any of the discrete choices at two samples misses `truth` by halfway.
inline double BestHalfwayMiss(const ExactSample& a, const ExactSample& b, const Affine& truth) {
  double best = LargestDifference(Played(a, b, 0.5), truth);
  for (const ExactSample& x : DiscreteChoices(a))
    for (const ExactSample& y : DiscreteChoices(b))
      best = std::min(best, LargestDifference(Played(x, y, 0.5), truth));
  return best;
}

}  // namespace gltf_export
