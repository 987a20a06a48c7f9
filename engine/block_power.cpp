/*
 * Raises Jordan blocks to a real power in place and, in power mode 0, turns paired negative
 * eigenvalues into real rotations. JordanBlockPower handles one block at a time and notes negative
 * eigenvalues in NegativePairState; FixUpNegativePairs reads that record after the last block.
 * Neither clears it, so each walk must start from an empty record.
 */
#include "engine/block_power.h"

#include <cmath>

#include "complex/magnitude_tests.h"
#include "engine/power_state.h"

namespace {

bool IsZeroOrNaN(double v) {
  return EqualOrNaN(v, 0.0);
}

// Size 1 and size 3 or more: counted, and the first two remembered for pairing.
void RecordNegativeBlock(int first) {
  NegativePairRecord& state = NegativePairState;
  if (state.negCount < 2) state.negIndex[state.negCount] = first;
  state.negCount = state.negCount + 1;
}

// T(a, a+k) := binom(u, k) lambda^(u-k), then every row the one above shifted right.
void FillBinomialBlock(ComplexMatrix4& T, int a, int end, const Complex& lambda, double u) {
  const int n = end - a;
  double coef = 1.0;
  for (int k = 1; k < n; ++k) {
    const double kd = k;
    // Builds binom(u, k) from the previous coefficient: for u = 0.5, k = 1 gives 0.5 and k = 2
    // gives (-0.5 / 2) * 0.5 = -0.125.
    coef = ((u - (kd - 1.0)) / kd) * coef;
    const Complex q = ComplexPow(lambda, Complex(u - kd, 0.0));
    T(a, a + k) = Complex(q.re * coef, q.im * coef);
  }
  for (int j = a + 1; j < end; ++j)
    for (int c = j; c < end; ++c) T(j, c) = T(j - 1, c - 1);
}

}  // namespace

bool IsNegativeReal(const Complex& z) {
  return IsBelow(std::fabs(z.im), ImagZero) && IsBelow(z.re, 0.0);
}

Complex ComplexPow(const Complex& x, const Complex& y) {
  const bool realBase = IsZeroOrNaN(x.im);
  const bool realExponent = IsZeroOrNaN(y.im);
  if (realBase && realExponent && !(x.re > 0.0)) {
    const double m = std::pow(-x.re, y.re);
    const double phi = std::atan2(x.im, x.re) * y.re;
    return Complex(m * std::cos(phi), m * std::sin(phi));
  }
  if (realExponent && realBase) return Complex(std::pow(x.re, y.re), 0.0);
  if (realExponent) return Exp(y.re * Log(x));
  if (realBase) return Exp(y * std::log(x.re));
  return Exp(y * Log(x));
}

void JordanBlockPower(ComplexMatrix4& T, int first, int end, double u) {
  const int a = first;
  Complex lambda = T(a, a);
  // A tiny negative or -0 imaginary part would make atan2 return -pi instead of +pi and conjugate
  // the power.
  if (IsBelow(std::fabs(lambda.im), ImagZero)) lambda.im = +0.0;
  const Complex p = ComplexPow(lambda, Complex(u, 0.0));
  T(a, a) = p;

  if (PowerMode == 0 && IsNegativeReal(lambda)) {
    if (end - a == 2) {
      // The link of the power is u * lambda^(u-1), which is this factor times lambda^u.
      NegativePairState.jordanFactor = u / lambda.re;
      // Stores the second index, which is at least 1, so 0 can mean that there is no such block.
      NegativePairState.pairBlock = a + 1;
      T(a, a + 1) = Complex();
      T(a + 1, a + 1) = p;
      return;
    }
    RecordNegativeBlock(a);
  }
  FillBinomialBlock(T, a, end, lambda, u);
}

void FixUpNegativePairs(ComplexMatrix4& T) {
  NegativePairRecord& state = NegativePairState;
  // A size-2 block takes precedence over any negative eigenvalues counted singly.
  if (state.pairBlock != 0) {
    state.negCount = 2;
    state.negIndex[0] = state.pairBlock - 1;
    state.negIndex[1] = state.pairBlock;
  }
  if (state.negCount < 2) return;

  const int i = state.negIndex[0];
  const int j = state.negIndex[1];
  const Complex A = T(i, i);
  const Complex B = T(j, j);
  T(i, i) = Complex(A.re, 0.0);
  // With both powers equal to i, as for lambda = -1 and u = 0.5, the block becomes (0, -1; 1, 0),
  // whose square is -I.
  T(i, j) = Complex(-B.im, 0.0);
  T(j, i) = Complex(A.im, 0.0);
  T(j, j) = Complex(B.re, 0.0);
  if (state.pairBlock == 0) return;

  // The size-2 block: rotate in the basis where the chain link keeps its magnitude, so the
  // result stays bounded however small the link was before it was scaled to 1.
  const double s = state.linkScale[j];
  if (!EqualOrNaN(s, 1.0)) {
    T(j, i) = T(j, i) * s;
    T(i, j) = Complex(T(i, j).re / s, T(i, j).im / s);
  }
  const double f = state.jordanFactor;
  // Adds f times row j to row i, after the rescaling. For lambda = -2 and u = 1, f is -0.5 and
  // T(i, j) becomes -0.5 * -2 = 1, the original link.
  T(i, i) = T(i, i) + f * T(j, i);
  T(i, j) = T(i, j) + f * T(j, j);
}
