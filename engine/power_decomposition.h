#pragma once

#include <cstdint>

#include "complex/complex_matrix4.h"
#include "engine/affine64.h"
#include "engine/block_power.h"
#include "engine/negative_pairs.h"
#include "engine/power_mode.h"
#include "hostapi/matrix3.h"

// The part of a power that does not depend on the exponent: the embedded matrix reduced to
// Jordan form, T, with embedded = P x T x Pinv, and what the reduction found that the block
// powers need. Raising it to any exponent gives bit for bit what a fresh power call gives, so
// a matrix raised to many exponents is decomposed once. Its mode is fixed: where two distinct
// negative eigenvalues are coupled too strongly to eliminate, the mode that rotates
// negatives keeps the coupling in its Jordan form. About 1 KB; a plain value.
struct PowerDecomposition {
  ComplexMatrix4 T, P, Pinv;
  PowerMode mode = PowerMode::kPlain;
  double imagZero = kImagZeroUnresolved;  // the threshold the eigenvalues were resolved to
  LinkScales linkScale;                   // the chain links the Jordan normalisation scaled
  // For kRotateNegatives only: the coupled pair kept in T, and the world's metric of the
  // rotated pair's plane and of a complex pair close to the negative axis.
  CoupledPair pair;
  NegativePlane plane;
  NearNegativePlane nearPlane;
  double translationScale = 1.0;  // the translation was divided by this before the core
  uint32_t flags = 0;             // the result's flags word
};

// The decomposition of source in `mode`, whose powers RaiseAffine gives.
void DecomposeAffine(const Matrix3& source, PowerMode mode, PowerDecomposition& d);
// source^u = RaiseAffine (DecomposeAffine (source), u).
Matrix3 RaiseAffine(const PowerDecomposition& d, double u);

// The same for the double entry: nothing is rounded to float in or out.
void DecomposeAffine(const Affine64& source, PowerMode mode, PowerDecomposition& d);
Affine64 RaiseAffine64(const PowerDecomposition& d, double u);

// The eigen-decomposition steps on a map whose translation is already scaled, and the
// block powers and back-transform for u, unscaled.
void DecomposeCore(const Affine64& m, PowerMode mode, PowerDecomposition& d);
Affine64 RaiseCore(const PowerDecomposition& d, double u);

// DecomposeCore's steps around the triangular reduction, for the batch decomposition, which
// reduces many matrices side by side between them. ScaledSource sets d's translation scale
// and flags and returns the map the core decomposes; BeginCore embeds it in d.T and gives
// the sorted eigenvalues the reduction puts on T's diagonal; FinishCore takes the reduced
// d.T, d.P and d.Pinv to the Jordan form.
Affine64 ScaledSource(const Matrix3& source, PowerDecomposition& d);
Affine64 ScaledSource(const Affine64& source, PowerDecomposition& d);
void BeginCore(const Affine64& m, PowerMode mode, PowerDecomposition& d, Complex eigenvalues[4]);
void FinishCore(PowerDecomposition& d);
