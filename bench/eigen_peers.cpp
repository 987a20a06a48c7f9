/*
 * Raises affine matrices to real powers through Eigen. Each route embeds the matrix in a 4x4 of
 * doubles, computes there and rounds to float on the way back. The free functions start from
 * nothing on each call, while the classes do the costly part in their constructors and reuse it.
 */
#include "eigen_peers.h"

#include <Eigen/Dense>
#include <memory>
#include <unsupported/Eigen/MatrixFunctions>

namespace {

// Transposes as it copies: the translation in m.m[3] becomes column 3, and row 3 keeps (0, 0, 0,
// 1) from the identity.
Eigen::Matrix4d Embed(const Matrix3& m) {
  Eigen::Matrix4d e = Eigen::Matrix4d::Identity();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) e(r, c) = m.m[c][r];
  return e;
}

Matrix3 ReadBack(const Eigen::Matrix4d& e) {
  Matrix3 m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[c][r] = static_cast<float>(e(r, c));
  return m;
}

}  // namespace

Matrix3 EigenMatrixPower(const Matrix3& m, double u) {
  const Eigen::Matrix4d e = Embed(m);
  Eigen::MatrixPower<Eigen::Matrix4d> power(e);
  return ReadBack(power(u));
}

Matrix3 EigenLogExp(const Matrix3& m, double u) {
  const Eigen::Matrix4d e = Embed(m);
  const Eigen::Matrix4d l = e.log();
  const Eigen::Matrix4d p = (u * l).exp();
  return ReadBack(p);
}

EigenLogExpPowers::EigenLogExpPowers(const Matrix3& m) {
  const Eigen::Matrix4d e = Embed(m);
  const Eigen::Matrix4d l = e.log();
  // A view over log_, so the assignment below fills the member itself.
  Eigen::Map<Eigen::Matrix4d> kept(log_);
  kept = l;
}

Matrix3 EigenLogExpPowers::operator()(double u) const {
  const Eigen::Matrix4d l = Eigen::Map<const Eigen::Matrix4d>(log_);
  const Eigen::Matrix4d p = (u * l).exp();
  return ReadBack(p);
}

struct CachedEigenPowers::Kept {
  // MatrixPower keeps a reference to its matrix: the matrices stay put for its lifetime.
  std::vector<Eigen::Matrix4d> matrices;
  // Declared after matrices so that it is destroyed first, while the matrices it refers to still
  // exist.
  std::vector<std::unique_ptr<Eigen::MatrixPower<Eigen::Matrix4d>>> powers;
};

CachedEigenPowers::CachedEigenPowers(const std::vector<Matrix3>& matrices)
    : kept_(std::make_unique<Kept>()) {
  kept_->matrices.reserve(matrices.size());
  for (const Matrix3& m : matrices) kept_->matrices.push_back(Embed(m));
  for (const Eigen::Matrix4d& e : kept_->matrices) {
    kept_->powers.push_back(std::make_unique<Eigen::MatrixPower<Eigen::Matrix4d>>(e));
    // The exponent must have a fractional part: for a whole one MatrixPower only multiplies and
    // leaves the Schur form unmade.
    const Eigen::Matrix4d first = (*kept_->powers.back())(0.5);
    (void)first;
  }
}

// Defined here because unique_ptr needs the complete Kept to delete it.
CachedEigenPowers::~CachedEigenPowers() = default;

Matrix3 CachedEigenPowers::Raise(std::size_t i, double u) {
  const Eigen::Matrix4d p = (*kept_->powers[i])(u);
  return ReadBack(p);
}
