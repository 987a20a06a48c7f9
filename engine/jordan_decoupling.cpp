#include "engine/jordan_decoupling.h"

#include <cmath>
#include <utility>

#include "complex/magnitude_tests.h"
#include "engine/block_power.h"

namespace {

bool IsNonzero(const Complex& z) {
  return MagnitudeAbove(z, kNonzeroAbove);
}

bool SameValue(const Complex& a, const Complex& b) {
  return EqualOrNaN(a.re, b.re) && EqualOrNaN(a.im, b.im);
}

void ClearNoise(ComplexMatrix4& T) {
  for (Complex& z : T.e)
    if (MagnitudeBelow(z, kCleanBelow)) z = Complex();
}

// Two negative eigenvalues on opposite sides of the real axis lie on both sides of the branch
// cut of z^u: their powers differ by far more than the eigenvalues do, so they stay apart.
bool StraddleCut(const Complex& a, const Complex& b) {
  return a.re < 0 && b.re < 0 && a.im * b.im < 0;
}

// The scaled gap is noise against this magnitude. A NaN magnitude or an infinite scaled gap
// says nothing about noise.
bool GapIsNoiseAgainst(double scaledGap, double magnitude) {
  return std::isfinite(scaledGap) && scaledGap <= magnitude;
}

// First index of the run of diagonal entries already made equal to T(i, i).
int RunStart(const ComplexMatrix4& T, int i) {
  int f = i;
  while (f > 0 && SameValue(T(f - 1, f - 1), T(i, i))) --f;
  return f;
}

bool ShouldEqualise(const ComplexMatrix4& T, int i, double gap) {
  if (IsBelow(gap, kEqualiseBelow)) return true;
  if (StraddleCut(T(i, i), T(i + 1, i + 1))) return false;
  const double scaledGap = kNoiseRatio * gap;
  if (!GapIsNoiseAgainst(scaledGap, Abs(T(i, i)))) return false;
  for (int k = RunStart(T, i); k <= i; ++k)
    if (GapIsNoiseAgainst(scaledGap, Abs(T(k, i + 1)))) return true;
  return false;
}

// A run of close neighbours takes the value of its first entry.
void EqualiseNeighbours(ComplexMatrix4& T) {
  for (int i = 0; i < 3; ++i) {
    const double gap = Abs(T(i, i) - T(i + 1, i + 1));
    if (ShouldEqualise(T, i, gap)) T(i + 1, i + 1) = T(i, i);
  }
}

// The two negative real eigenvalues i < j whose coupling may be kept: armed only when there
// are exactly two.
bool ArmedNegativePair(const ComplexMatrix4& T, double imagZero, int& i, int& j) {
  int count = 0;
  int index[2] = {};
  for (int k = 0; k < 4; ++k)
    if (IsNegativeReal(T(k, k), imagZero)) {
      if (count < 2) index[count] = k;
      ++count;
    }
  i = index[0];
  j = index[1];
  return count == 2;
}

// Eliminating x across the gap d - e would scale by x / (d - e), without bound as the pair
// closes; kept too when the pair is in the far order and the coupling points back.
bool StaysCoupled(const Complex& x, const Complex& d, const Complex& e) {
  return Abs(x) > kCoupleAbove * Abs(d - e) || (d.re > e.re && x.re < 0.0);
}

// Rows from the bottom up, so that each row is cleared against already decoupled rows below.
// With `keep`, the coupling of an armed negative pair that StaysCoupled is recorded there
// instead of eliminated.
void EliminateBetweenEigenvalues(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P,
                                 CoupledPair* keep, double imagZero) {
  int iStar = -1, jStar = -1;
  if (keep && !ArmedNegativePair(T, imagZero, iStar, jStar)) iStar = jStar = -1;
  for (int i = 2; i >= 0; --i) {
    const Complex d = T(i, i);
    for (int j = i + 1; j < 4; ++j) {
      const Complex x = T(i, j);
      const Complex gap = d - T(j, j);
      if (IsNonzero(x) && MagnitudeAbove(gap, kNonzeroAbove)) {
        if (i == iStar && j == jStar && StaysCoupled(x, d, T(j, j))) {
          keep->coupled = true;
          keep->coupling = x;
          keep->coupleLambda[0] = d.re;
          keep->coupleLambda[1] = T(j, j).re;
          keep->negIndex[0] = i;
          keep->negIndex[1] = j;
          continue;
        }
        AddRowSimilarity(T, Pinv, P, i, j, x / gap);
        // The transform zeroes the entry up to rounding; store the exact zero.
        T(i, j) = Complex();
      }
    }
  }
  if (keep && keep->coupled) T(iStar, jStar) = Complex();
}

// Length of the chain T(i, L), T(i-1, i), T(i-2, i-1), ... within the group from s.
int ChainLength(const ComplexMatrix4& T, int s, int i, int L) {
  int count = 0;
  int k = i;
  int col = L;
  while (k >= s && IsNonzero(T(k, col))) {
    ++count;
    col = k;
    --k;
  }
  return count;
}

// Clears the rest of column L against the pivot T(bestRow, L), walking each new entry that
// an elimination creates up the chain.
void EliminateAgainstChain(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P, int s, int L,
                           int bestRow) {
  int r0 = s == bestRow ? s + 1 : s;
  while (r0 < L) {
    int r = r0;
    int col = L;
    int k = bestRow;
    while (k >= 0 && r >= s && r != col && IsNonzero(T(r, col))) {
      const Complex c = (-T(r, col)) / T(k, col);
      AddRowSimilarity(T, Pinv, P, r, k, c);
      --r;
      col = k;
      --k;
    }
    ++r0;
    if (r0 == bestRow) ++r0;
  }
}

}  // namespace

void AddRowSimilarity(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P, int i, int j,
                      Complex c) {
  for (int k = 0; k < 4; ++k) {
    T(i, k) += c * T(j, k);
    Pinv(i, k) += c * Pinv(j, k);
  }
  for (int n = 0; n < 4; ++n) {
    T(n, j) -= c * T(n, i);
    P(n, j) -= c * P(n, i);
  }
}

void SwapSimilarity(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P, int i, int j) {
  for (int k = 0; k < 4; ++k) {
    std::swap(T(i, k), T(j, k));
    std::swap(Pinv(i, k), Pinv(j, k));
  }
  for (int n = 0; n < 4; ++n) {
    std::swap(T(n, i), T(n, j));
    std::swap(P(n, i), P(n, j));
  }
}

void ScaleSimilarity(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P, int i, Complex s) {
  for (int k = 0; k < 4; ++k) {
    T(i, k) = T(i, k) * s;
    Pinv(i, k) = Pinv(i, k) * s;
  }
  for (int n = 0; n < 4; ++n) {
    T(n, i) = T(n, i) / s;
    P(n, i) = P(n, i) / s;
  }
}

void JordanNormalise(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P, int first, int end,
                     LinkScales& linkScale) {
  const int s = first;
  if (end - s < 2) return;
  const int L = end - 1;
  JordanNormalise(T, Pinv, P, s, L, linkScale);

  // Clear column L along the chains already built (each link is 1).
  for (int i = s; i <= end - 3; ++i) {
    if (IsNonzero(T(i, L)) && IsNonzero(T(i, i + 1)))
      AddRowSimilarity(T, Pinv, P, i + 1, L, T(i, L));
  }

  int best = 0;
  int bestRow = s;
  for (int i = s; i < L; ++i) {
    const int count = ChainLength(T, s, i, L);
    if (count > best) {
      best = count;
      bestRow = i;
    }
  }
  if (best == 0) return;  // column L starts a chain of its own

  EliminateAgainstChain(T, Pinv, P, s, L, bestRow);

  for (int m = L; m > bestRow + 1; --m) {
    SwapSimilarity(T, Pinv, P, m - 1, m);
    std::swap(linkScale.at[m - 1], linkScale.at[m]);
  }

  const Complex x = T(bestRow, bestRow + 1);
  if (MagnitudeAbove(Complex(x.re - 1.0, x.im), kNonzeroAbove)) {
    ScaleSimilarity(T, Pinv, P, bestRow + 1, x);
    linkScale.at[bestRow + 1] = Abs(x);
  }
}

namespace {

void Decouple(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P, LinkScales& linkScale,
              CoupledPair* keep, double imagZero) {
  linkScale = LinkScales();
  ClearNoise(T);
  EqualiseNeighbours(T);
  EliminateBetweenEigenvalues(T, Pinv, P, keep, imagZero);
  // Group entries close to the group's first entry, not to their neighbour.
  for (int first = 0; first < 4;) {
    int end = first + 1;
    while (end < 4 && MagnitudeBelow(T(first, first) - T(end, end), kNonzeroAbove)) ++end;
    JordanNormalise(T, Pinv, P, first, end, linkScale);
    first = end;
  }
}

}  // namespace

void DecoupleBlocks(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P,
                    LinkScales& linkScale) {
  Decouple(T, Pinv, P, linkScale, nullptr, 0.0);
}

void DecoupleBlocksKeepingPair(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P,
                               LinkScales& linkScale, double imagZero, CoupledPair& pair) {
  pair = CoupledPair();
  Decouple(T, Pinv, P, linkScale, &pair, imagZero);
}
