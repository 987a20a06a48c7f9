#pragma once

#include "complex/complex_matrix4.h"
#include "engine/negative_pairs.h"

// Thresholds on complex magnitudes, all absolute.
constexpr double kCleanBelow = 1e-6;     // entries of T below it are noise and cleared
constexpr double kEqualiseBelow = 1e-9;  // neighbouring eigenvalues this close are one
constexpr double kNonzeroAbove = 1e-12;  // entries and eigenvalue gaps count only above it
// A gap at most 1/kNoiseRatio of the eigenvalue and of a coupling across it is within the
// noise that the coupling puts into closed-form roots: equalised, not decoupled.
constexpr double kNoiseRatio = 1e6;

// Brings the upper triangular T to Jordan form: block diagonal, one block per run of equal
// eigenvalues, 1 or 0 on each block's superdiagonal. Every step is a similarity applied to T,
// to Pinv as a row operation and to P as the inverse column operation, so P x T x Pinv is
// kept. Records the chain links it scaled to 1 in linkScale.
void DecoupleBlocks(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P,
                    LinkScales& linkScale);

// The same, except that where exactly two negative real eigenvalues are coupled more
// strongly than their gap allows to eliminate stably, the coupling is kept in `pair` (and
// cleared from T) for the mode-0 fix-up to raise with the pair. Without such a pair the
// result is DecoupleBlocks' bit for bit. Imaginary parts below imagZero count as zero where
// negative reals are found.
void DecoupleBlocksKeepingPair(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P,
                               LinkScales& linkScale, double imagZero, CoupledPair& pair);

// Normalises the group of equal diagonal entries first..end-1 into Jordan chains.
void JordanNormalise(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P, int first, int end,
                     LinkScales& linkScale);

// T := E T E^-1 for E = I + c (unit matrix at (i, j)), i != j. c is taken by value: callers
// pass entries of T, which the transform changes.
void AddRowSimilarity(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P, int i, int j,
                      Complex c);
// Exchanges index i and index j.
void SwapSimilarity(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P, int i, int j);
// Scales index i by the nonzero s.
void ScaleSimilarity(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P, int i, Complex s);
