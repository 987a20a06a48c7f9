#pragma once

// The peers: Eigen's matrix power and its logarithm-exponential route, on the same 4x4
// embedding (column-vector convention, translation in column 3) as our engine.

#include <memory>
#include <vector>

#include "hostapi/matrix3.h"

Matrix3 EigenMatrixPower(const Matrix3& m, double u);
Matrix3 EigenLogExp(const Matrix3& m, double u);

// The log/exp route with the logarithm taken once, for a matrix raised to many exponents.
class EigenLogExpPowers {
 public:
  explicit EigenLogExpPowers(const Matrix3& m);

  // exp(u log m), as EigenLogExp (m, u) gives it.
  Matrix3 operator()(double u) const;

 private:
  alignas(16) double log_[16];  // the embedding's logarithm, column-major as Eigen keeps it
};

// Eigen's MatrixPower kept per matrix, so that a call with a new exponent reuses the Schur
// form (and condition estimate) of its first call: Eigen's own "decompose once".
class CachedEigenPowers {
 public:
  // Builds one MatrixPower per matrix and calls each once, so that the timed calls all find
  // their Schur form made.
  explicit CachedEigenPowers(const std::vector<Matrix3>& matrices);
  ~CachedEigenPowers();
  CachedEigenPowers(const CachedEigenPowers&) = delete;
  CachedEigenPowers& operator=(const CachedEigenPowers&) = delete;

  // matrices[i]^u by the kept MatrixPower.
  Matrix3 Raise(std::size_t i, double u);

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
};
