/*
 * Decomposes a 3x3 matrix by turning its columns pairwise until they are orthogonal: their lengths
 * become the singular values, and v gathers the same turns. A LentDecomposition offers a result
 * already at hand to the next matching call on its thread.
 */
#include "gltf/export_svd3.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace gltf_export {

namespace {

// Rotates columns p and q of w (and of v alike) so that w's columns p and q become
// orthogonal; false when they already are.
bool Orthogonalise(Mat3& w, Mat3& v, int p, int q) {
  const double alpha = Dot(w.col[p], w.col[p]);
  const double beta = Dot(w.col[q], w.col[q]);
  const double gamma = Dot(w.col[p], w.col[q]);
  if (gamma == 0 || std::fabs(gamma) <= 1e-15 * std::sqrt(alpha * beta)) return false;
  const double zeta = (beta - alpha) / (2 * gamma);
  // The smaller root, so no turn exceeds 45 degrees. With alpha = beta, zeta is 0, t is 1 and c =
  // s = 0.707.
  const double t = (zeta >= 0 ? 1 : -1) / (std::fabs(zeta) + std::sqrt(1 + zeta * zeta));
  const double c = 1 / std::sqrt(1 + t * t);
  const double s = c * t;
  for (Mat3* m : {&w, &v}) {
    const Vec3 a = m->col[p], b = m->col[q];
    m->col[p] = Difference(Scaled(a, c), Scaled(b, s));
    m->col[q] = Sum(Scaled(a, s), Scaled(b, c));
  }
  return true;
}

// Columns of u whose singular value is zero carry no direction: complete them.
void CompleteBasis(Mat3& u, const Vec3& sigma) {
  // Sigma is in descending order, so the first zero means the rest are zero too.
  if (sigma[0] == 0) {
    u = Identity();
  } else if (sigma[1] == 0) {
    u.col[1] = AnyPerpendicular(u.col[0]);
    u.col[2] = Cross(u.col[0], u.col[1]);
  } else if (sigma[2] == 0) {
    u.col[2] = Cross(u.col[0], u.col[1]);
  }
}

// The innermost decomposition lent on this thread, if any.
thread_local LentDecomposition* lent = nullptr;

bool SameBits(const Mat3& a, const Mat3& b) {
  return std::memcmp(&a, &b, sizeof(Mat3)) == 0;
}

}  // namespace

LentDecomposition::LentDecomposition(const Mat3& a, const Svd3& decomposition)
    : a_(a), decomposition_(decomposition), previous_(lent) {
  lent = this;
}

LentDecomposition::~LentDecomposition() {
  // Loans nest, so they must end in reverse order on the thread that made them.
  lent = previous_;
}

Vec3 AnyPerpendicular(const Vec3& a) {
  int smallest = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(a[i]) < std::fabs(a[smallest])) smallest = i;
  Vec3 axis{};
  // The axis least aligned with a keeps the cross product from vanishing, provided a is not zero.
  axis[smallest] = 1;
  const Vec3 p = Cross(a, axis);
  return Scaled(p, 1 / Norm(p));
}

Svd3 SingularValueDecomposition(const Mat3& a) {
  // A loan serves one call, and 0.0 against -0.0 already counts as a different matrix.
  if (lent && !lent->taken_ && SameBits(lent->a_, a)) {
    lent->taken_ = true;
    return lent->decomposition_;
  }
  Mat3 w = a, v = Identity();
  for (int sweep = 0; sweep < 60; ++sweep) {
    bool rotated = false;
    // Orthogonalise stands first so that an earlier rotation cannot short-circuit it.
    for (auto [p, q] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}})
      rotated = Orthogonalise(w, v, p, q) || rotated;
    if (!rotated) break;
  }
  int order[3] = {0, 1, 2};
  Vec3 length;
  for (int j = 0; j < 3; ++j) length[j] = Norm(w.col[j]);
  // Lengths 1, 3, 2 give the order 1, 2, 0, and equal lengths keep their column order.
  std::stable_sort(order, order + 3, [&](int x, int y) { return length[x] > length[y]; });
  Svd3 result;
  for (int k = 0; k < 3; ++k) {
    const int j = order[k];
    result.sigma[k] = length[j];
    result.v.col[k] = v.col[j];
    result.u.col[k] = length[j] > 0 ? Scaled(w.col[j], 1 / length[j]) : Vec3{};
  }
  CompleteBasis(result.u, result.sigma);
  return result;
}

}  // namespace gltf_export
