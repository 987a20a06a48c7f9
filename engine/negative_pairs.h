#pragma once

#include "complex/complex_matrix4.h"

// What a mode-0 power needs to turn negative eigenvalues rigidly. The reduction's basis is
// not orthonormal, so a rotation written in it is an ellipse in the world; these records
// carry the world's metric of the rotated plane into that basis.

// The plane of a rotated pair of negative real eigenvalues (two size-1 blocks or one size-2
// block at indices i, j), seen through the real parts a, b of P's columns i and j. The
// plane's orthonormal quarter turn in the pair's basis is G = [[-gamma, -sigma], [rho,
// gamma]], with gamma = a.b / |a x b|, rho = a.a / |a x b|, sigma = b.b / |a x b|, so that
// G^2 = -I. An orthonormal basis gives gamma = 0 and rho = sigma = 1: the plain rotation.
struct NegativePlane {
  bool valid = false;
  int i = 0, j = 0;
  double gamma = 0.0, rho = 1.0, sigma = 1.0;
};

// A complex pair z, conj(z) at indices i, i + 1 close to the negative real axis
// (im / -re < kNearNegativeE0, no other negative eigenvalue). Its principal power bends the
// plane; mode 0 raises it instead in the real frame e1, e2 of its eigenvector (made real by
// the phase that makes p.p real), with a complex structure that turns from the principal
// one at the threshold into the plane's orthonormal quarter turn as the pair closes on the
// axis. kappa = |q1| / |q2| is the eccentricity of the frame, kappaR the structure's own;
// f1, f2 are e1, e2 applied to the real part of the pair's spectral projector.
struct NearNegativePlane {
  bool valid = false;
  // The pair's eigenvector came out real: the reduction saw the pair's rotation, entries
  // below its clean-up threshold, as noise on an exact negative eigenvalue.
  bool seenAsNoise = false;
  int i = 0;
  Complex z;
  double kappa = 1.0, kappaR = 1.0;
  double e1[4] = {}, e2[4] = {}, f1[4] = {}, f2[4] = {};
};

// Two distinct negative real eigenvalues whose coupling the decoupling kept because
// eliminating it would blow up: x / (lambda_i - lambda_j) grows without bound as the pair
// closes. The fix-up raises the coupled 2x2 block as a whole.
struct CoupledPair {
  bool coupled = false;
  Complex coupling;
  double coupleLambda[2] = {};  // the diagonal entries at i and j, real parts
  int negIndex[2] = {};         // i and j
};

// The magnitude of the chain link that the Jordan normalisation scaled to 1 at each index, 1
// where none was: a negative size-2 block is rotated in the unscaled basis when its plane's
// metric is unknown.
struct LinkScales {
  double at[4] = {1.0, 1.0, 1.0, 1.0};
};

// Imaginary part over minus the real part below which a complex pair near the negative
// axis is raised in its real frame.
constexpr double kNearNegativeE0 = 1e-2;
// A coupling above kCoupleAbove times the gap between two negative eigenvalues is kept.
constexpr double kCoupleAbove = 2.0;
// pi, the angle of a half turn.
constexpr double kHalfTurn = 3.141592653589793;

// The plane of the pair that a mode-0 block walk over the Jordan form T would rotate, with
// P's columns as its basis; not valid when the walk would rotate none or the basis is
// degenerate. Imaginary parts below imagZero count as zero, as in the walk.
NegativePlane FindNegativePlane(const ComplexMatrix4& T, const ComplexMatrix4& P, double imagZero);

// The near-negative complex pair of the Jordan form T, if there is one.
NearNegativePlane FindNearNegativePlane(const ComplexMatrix4& T, const ComplexMatrix4& P,
                                        const ComplexMatrix4& Pinv, double imagZero);

// A pair seenAsNoise becomes the negative real eigenvalue its basis describes: T's diagonal
// at i and i + 1 loses its imaginary parts, so that the pair is rotated in its plane.
void TreatAsNegativeReal(const NearNegativePlane& n, ComplexMatrix4& T);

// The pair's u-th power in its real frame, row-major 2x2.
struct RealBlock2 {
  double m00, m01, m10, m11;
};
RealBlock2 NearNegativePower(const NearNegativePlane& n, double u);

// Adds e1 (m00 f1 + m01 f2) + e2 (m10 f1 + m11 f2) to the real parts of rows 0-2 of the
// back-transformed T, the translation column included: the pair's part of the power, whose
// principal value the caller left out.
void AddNearNegativePower(const NearNegativePlane& n, const RealBlock2& m, ComplexMatrix4& T);
