#include "engine/eigenvalues.h"

#include <cmath>

#include "complex/magnitude_tests.h"

namespace {

// The doubles nearest 1/3, 1/9, 1/54 and 2 pi. E3, the cube-root exponent, is a constant of
// its own: fifteen threes, six units in the last place below K3.
constexpr double K3 = 0.3333333333333333;
constexpr double K9 = 0.1111111111111111;
constexpr double K54 = 0.018518518518518517;
constexpr double TWO_PI = 6.283185307179586;
constexpr double E3 = 0.333333333333333;

// An imaginary part below this (or NaN) is noise and is cleared to +0.
constexpr double kImagClear = 1e-6;
// The cubic counts as resolved when |Q| exceeds this multiple of N, the bound on the
// cancellation in Q.
constexpr double kResolvedRatio = 1e-15;

}  // namespace

bool ComputeEigenvalues(const Matrix3& mat, Complex eigenvalues[4]) {
  const double m00 = mat.m[0][0], m01 = mat.m[0][1], m02 = mat.m[0][2];
  const double m10 = mat.m[1][0], m11 = mat.m[1][1], m12 = mat.m[1][2];
  const double m20 = mat.m[2][0], m21 = mat.m[2][1], m22 = mat.m[2][2];

  // Step 1: the homogeneous row's eigenvalue.
  eigenvalues[0] = Complex(1.0, 0.0);

  // Step 2: det(lambda I - L) = lambda^3 + a lambda^2 + b lambda + c.
  const double a = -((m22 + m11) + m00);
  const double b = ((((m22 + m11) * m00 + m22 * m11) - m21 * m12) - m10 * m01) - m20 * m02;
  const double c =
      (((((m22 * m10) * m01 + m00 * (m21 * m12)) - m00 * (m22 * m11)) - (m20 * m12) * m01) -
       (m21 * m10) * m02) +
      (m20 * m11) * m02;

  // Step 4: reduced quantities.
  const double a3 = a * K3;
  const double Q = ((a * a) - b * 3.0) * K9;
  const double R = ((c * 27.0) - (((a * a) * (-2.0)) - b * (-9.0)) * a) * K54;
  const double R2 = R * R;
  const double Q3 = (Q * Q) * Q;

  if (!(R2 >= Q3)) {
    // Step 5: three real roots (also taken when the comparison is unordered).
    const double theta = std::acos(R / std::sqrt(Q3));
    const double s = std::sqrt(Q) * (-2.0);
    eigenvalues[1] = Complex(std::cos(theta * K3) * s - a3, 0.0);
    eigenvalues[2] = Complex(std::cos((theta - (-TWO_PI)) * K3) * s - a3, 0.0);
    eigenvalues[3] = Complex(std::cos((theta - TWO_PI) * K3) * s - a3, 0.0);
  } else {
    // Step 6: one real root and a pair, by Cardano's formula.
    const double G = std::pow(std::sqrt(R2 - Q3) + std::fabs(R), E3);
    const double A = -std::copysign(G, R);
    const double B = EqualOrNaN(A, 0.0) ? 0.0 : Q / A;
    eigenvalues[1] = Complex((B + A) - a3, 0.0);
    const double h = ((B + A) * (-0.5)) - a3;
    const double k = (std::sqrt(3.0) * (A - B)) * 0.5;
    eigenvalues[2] = Complex(h, k);
    eigenvalues[3] = Complex(h, -k);
  }

  // Step 7: clear small imaginary parts; the real parts stay.
  for (int i = 0; i < 4; ++i)
    if (IsBelow(std::fabs(eigenvalues[i].im), kImagClear)) eigenvalues[i].im = 0.0;

  // N bounds the cancellation in Q = (a^2 - 3b)/9, whose rounding stays below about 1e-16 N:
  // only above it are imaginary parts from 1e-6 up genuine.
  const double d = (std::fabs(m00) + std::fabs(m11)) + std::fabs(m22);
  const double N =
      d * d + 3.0 * ((std::fabs(m21 * m12) + std::fabs(m10 * m01)) + std::fabs(m20 * m02));
  return std::fabs(Q) > kResolvedRatio * N;  // false when either side is NaN
}
