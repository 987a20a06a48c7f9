#pragma once

#include "gltf/export_linear3.h"

namespace gltf_export {

// a = u·diag(sigma)·vᵀ with sigma >= 0 in descending order and u, v orthogonal (either may
// have determinant -1). Where a is singular, u is completed to an orthonormal basis.
struct Svd3 {
  Mat3 u;
  Vec3 sigma{};
  Mat3 v;
};

// By one-sided Jacobi rotations on the columns of a, which keeps small singular values
// accurate (unlike the eigenvectors of aᵀ·a). a must be finite.
Svd3 SingularValueDecomposition(const Mat3& a);

// A decomposition already made, lent to the next SingularValueDecomposition of the same
// matrix (bit for bit) on this thread while this lives: that call returns it instead of
// making it again, the same bits either way. A caller that decomposed a matrix to look at it
// saves a second decomposition inside a function that needs it too.
class LentDecomposition {
 public:
  LentDecomposition(const Mat3& a, const Svd3& decomposition);
  ~LentDecomposition();
  LentDecomposition(const LentDecomposition&) = delete;
  LentDecomposition& operator=(const LentDecomposition&) = delete;

 private:
  friend Svd3 SingularValueDecomposition(const Mat3& a);
  const Mat3& a_;
  const Svd3& decomposition_;
  bool taken_ = false;
  LentDecomposition* previous_;
};

// A unit vector perpendicular to the unit vector `a`.
Vec3 AnyPerpendicular(const Vec3& a);

}  // namespace gltf_export
