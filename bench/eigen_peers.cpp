#include "eigen_peers.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/MatrixFunctions>

namespace {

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
