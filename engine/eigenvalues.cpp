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
// The cubic counts as a near triple root when |Q| and R^(2/3) are both at most this multiple of N.
constexpr double kNearTripleRatio = 1e-6;

// The closed-form roots of the characteristic cubic of a 3x3 linear part, with the reduced
// quantities the callers test.
struct CubicRoots {
  Complex roots[3];
  double a3, Q, R2;
};

CubicRoots ClosedFormRoots(double m00, double m01, double m02, double m10, double m11, double m12,
                           double m20, double m21, double m22) {
  // det(lambda I - L) = lambda^3 + a lambda^2 + b lambda + c.
  const double a = -((m22 + m11) + m00);
  const double b = ((((m22 + m11) * m00 + m22 * m11) - m21 * m12) - m10 * m01) - m20 * m02;
  const double c =
      (((((m22 * m10) * m01 + m00 * (m21 * m12)) - m00 * (m22 * m11)) - (m20 * m12) * m01) -
       (m21 * m10) * m02) +
      (m20 * m11) * m02;

  CubicRoots out;
  out.a3 = a * K3;
  out.Q = ((a * a) - b * 3.0) * K9;
  const double R = ((c * 27.0) - (((a * a) * (-2.0)) - b * (-9.0)) * a) * K54;
  out.R2 = R * R;
  const double Q = out.Q, R2 = out.R2, a3 = out.a3;
  const double Q3 = (Q * Q) * Q;

  if (!(R2 >= Q3)) {
    // Three real roots (also taken when the comparison is unordered).
    const double theta = std::acos(R / std::sqrt(Q3));
    const double s = std::sqrt(Q) * (-2.0);
    out.roots[0] = Complex(std::cos(theta * K3) * s - a3, 0.0);
    out.roots[1] = Complex(std::cos((theta - (-TWO_PI)) * K3) * s - a3, 0.0);
    out.roots[2] = Complex(std::cos((theta - TWO_PI) * K3) * s - a3, 0.0);
  } else {
    // One real root and a pair, by Cardano's formula.
    const double G = std::pow(std::sqrt(R2 - Q3) + std::fabs(R), E3);
    const double A = -std::copysign(G, R);
    const double B = EqualOrNaN(A, 0.0) ? 0.0 : Q / A;
    out.roots[0] = Complex((B + A) - a3, 0.0);
    const double h = ((B + A) * (-0.5)) - a3;
    const double k = (std::sqrt(3.0) * (A - B)) * 0.5;
    out.roots[1] = Complex(h, k);
    out.roots[2] = Complex(h, -k);
  }
  return out;
}

// N bounds the cancellation in Q = (a^2 - 3b)/9, whose rounding stays below about 1e-16 N.
double CancellationBound(double m00, double m01, double m02, double m10, double m11, double m12,
                         double m20, double m21, double m22) {
  const double d = (std::fabs(m00) + std::fabs(m11)) + std::fabs(m22);
  return d * d + 3.0 * ((std::fabs(m21 * m12) + std::fabs(m10 * m01)) + std::fabs(m20 * m02));
}

void ClearSmallImaginaryParts(Complex eigenvalues[4]) {
  for (int i = 0; i < 4; ++i)
    if (IsBelow(std::fabs(eigenvalues[i].im), kImagClear)) eigenvalues[i].im = 0.0;
}

// Whether the three roots lie so close together (within about 2 sqrt(t) of their mean) that
// the closed form cannot resolve them: its errors there reach the cube root of the rounding.
bool CubicNearTripleRoot(const CubicRoots& cubic, double N) {
  const double t = kNearTripleRatio * N;
  if (!(t > 0.0) || !std::isfinite(t)) return false;
  return std::fabs(cubic.Q) <= t && cubic.R2 <= (t * t) * t;
}

// A pair split by less than the imaginary part that would be cleared anyway, beside a real
// root no farther away, is one triple root: kept apart, the decoupling would separate the
// Jordan chain across the noise gap.
void MergeNoiseSplitTriple(Complex mu[3]) {
  const double k = std::fabs(mu[1].im);
  if (!(k > 0.0 && k < kImagClear && std::fabs(mu[0].re - mu[1].re) <= k)) return;
  const double mean = (mu[0].re + (mu[1].re + mu[1].re)) * K3;
  mu[0] = mu[1] = mu[2] = Complex(mean, 0.0);
}

}  // namespace

bool ComputeEigenvalues(const Matrix3& mat, Complex eigenvalues[4]) {
  return ComputeEigenvalues(Widen(mat), eigenvalues);
}

bool ComputeEigenvalues(const Affine64& mat, Complex eigenvalues[4]) {
  const double m00 = mat.m[0][0], m01 = mat.m[0][1], m02 = mat.m[0][2];
  const double m10 = mat.m[1][0], m11 = mat.m[1][1], m12 = mat.m[1][2];
  const double m20 = mat.m[2][0], m21 = mat.m[2][1], m22 = mat.m[2][2];

  // The homogeneous row's eigenvalue, then the cubic's roots.
  eigenvalues[0] = Complex(1.0, 0.0);
  const CubicRoots cubic = ClosedFormRoots(m00, m01, m02, m10, m11, m12, m20, m21, m22);
  for (int i = 0; i < 3; ++i) eigenvalues[i + 1] = cubic.roots[i];
  ClearSmallImaginaryParts(eigenvalues);

  // Only above the bound are imaginary parts from 1e-6 up genuine.
  const double N = CancellationBound(m00, m01, m02, m10, m11, m12, m20, m21, m22);
  if (!CubicNearTripleRoot(cubic, N))
    return std::fabs(cubic.Q) > kResolvedRatio * N;  // false when either side is NaN

  // Near a triple root, solve again about the roots' mean rounded to a float: the shifted
  // diagonal is then exact (Sterbenz), so the rounding is relative to |L - sI|, not |L|.
  const double s = static_cast<double>(static_cast<float>(-cubic.a3));
  const double e00 = m00 - s, e11 = m11 - s, e22 = m22 - s;
  CubicRoots shifted = ClosedFormRoots(e00, m01, m02, m10, e11, m12, m20, m21, e22);
  MergeNoiseSplitTriple(shifted.roots);
  for (int i = 0; i < 3; ++i)
    eigenvalues[i + 1] = Complex(shifted.roots[i].re + s, shifted.roots[i].im);
  ClearSmallImaginaryParts(eigenvalues);
  const double Ns = CancellationBound(e00, m01, m02, m10, e11, m12, m20, m21, e22);
  return std::fabs(shifted.Q) > kResolvedRatio * Ns;
}

bool SolvesAboutTheMean(const Matrix3& mat) {
  const Affine64 w = Widen(mat);
  const double(*m)[3] = w.m;
  const double m00 = m[0][0], m01 = m[0][1], m02 = m[0][2];
  const double m10 = m[1][0], m11 = m[1][1], m12 = m[1][2];
  const double m20 = m[2][0], m21 = m[2][1], m22 = m[2][2];
  const CubicRoots cubic = ClosedFormRoots(m00, m01, m02, m10, m11, m12, m20, m21, m22);
  return CubicNearTripleRoot(cubic, CancellationBound(m00, m01, m02, m10, m11, m12, m20, m21, m22));
}
