#pragma once

#include "engine/affine64.h"
#include "engine/power_decomposition.h"
#include "engine/power_mode.h"
#include "hostapi/matrix3.h"

// The powers of one affine matrix: the eigen-decomposition is paid once, at construction, and
// each call raises it to an exponent. Immutable once made, so one object may be raised from
// many threads at once; the engine keeps no state between calls.
class AffinePower {
 public:
  // The identity's powers.
  AffinePower() = default;
  AffinePower(const Matrix3& source, PowerMode mode);
  // The powers of a decomposition made already, by DecomposeAffine or DecomposeAffineBatch.
  explicit AffinePower(const PowerDecomposition& d) : d_(d) {}

  // source^u, with the source's flags word less its three identity bits.
  Matrix3 operator()(double u) const;

 private:
  PowerDecomposition d_;
};

// The same with every step in double and no rounding to float in or out: for chains of
// powers and products whose intermediates a float cannot hold. For a widened float source the
// powers agree with AffinePower's to that source's rounding.
class AffinePower64 {
 public:
  AffinePower64() = default;
  AffinePower64(const Affine64& source, PowerMode mode);
  explicit AffinePower64(const PowerDecomposition& d) : d_(d) {}

  Affine64 operator()(double u) const;

 private:
  PowerDecomposition d_;
};

// Whether the power of m treats one of its linear part's eigenvalues as a negative real.
bool HasNegativeRealEigenvalue(const Matrix3& m);
