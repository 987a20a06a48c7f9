#pragma once

#include <cstdint>

#include "complex/complex_matrix4.h"
#include "engine/affine64.h"
#include "engine/negative_planes.h"
#include "hostapi/matrix3.h"

// The part of a power that does not depend on the exponent: the embedded matrix reduced to
// Jordan form, T, with embedded = P x T x Pinv, and the engine state the reduction left for
// the block powers. Raising it to any exponent, in either power mode, gives bit for bit what
// AffinePow gives, so a matrix raised to many exponents is decomposed once. About 1.8 KB;
// a plain value.
struct PowerDecomposition {
  ComplexMatrix4 T, P, Pinv;
  double imagZero = 0.0;     // the threshold the eigenvalues were found resolved to
  double linkScale[4] = {};  // the chain links the Jordan normalisation scaled to 1
  // Where two distinct negative eigenvalues are coupled too strongly to eliminate, mode 0
  // raises this second Jordan form, which keeps the coupling (pair), and mode 1 the first.
  CoupledPair pair;
  ComplexMatrix4 coupledT, coupledP, coupledPinv;
  double coupledLinkScale[4] = {};
  // Mode 0's rigid turn of negative pairs, on the form mode 0 raises.
  NegativePlane plane;
  NearNegativePlane nearPlane;
  double translationScale = 1.0;  // the translation was divided by this before the core
  uint32_t flags = 0;             // the result's flags word
};

// The decomposition of source, whose powers RaiseAffine gives.
void DecomposeAffine(const Matrix3& source, PowerDecomposition& d);
// source^u = RaiseAffine (DecomposeAffine (source), u), for either power mode.
Matrix3 RaiseAffine(const PowerDecomposition& d, double u);

// The same for the double entry: nothing is rounded to float in or out.
void DecomposeAffine(const Affine64& source, PowerDecomposition& d);
Affine64 RaiseAffine64(const PowerDecomposition& d, double u);

// The eigen-decomposition steps on a map whose translation is already scaled, and the
// block powers and back-transform for u, unscaled. AffinePowCore is the two in sequence.
void DecomposeCore(const Affine64& m, PowerDecomposition& d);
Affine64 RaiseCore(const PowerDecomposition& d, double u);
