#pragma once

#include "gltf/export_linear3.h"
#include "gltf/export_quaternion.h"

namespace gltf_export {

// One sample of the one-node form: translation, rotation and scale, and how far T·R·S is
// from the sampled map (the largest entry of the difference).
struct FlatSample {
  Vec3 translation{};
  Quaternion rotation;
  Vec3 scale{};
  double residual = 0;
};

// Splits a sequence of affine maps into glTF's translation, rotation and scale: scale i is the
// length of the image of axis i (the first one negative for a mirror), the rotation is the
// one nearest to what remains, and its quaternion's sign follows the previous sample. Exact
// for rotations with scales along the node's own axes; shears are lost.
class FlatSplitter {
 public:
  FlatSample Next(const Affine& a);

 private:
  Quaternion previous_;
};

// The largest magnitude among the twelve numbers of a map.
double LargestEntry(const Affine& a);

}  // namespace gltf_export
