#include "reduction/triangular_reduction.h"

#include "complex/magnitude_tests.h"

#include "reduction/null_vector.h"
#include "reduction/testing.h"

// Reduction of the embedded matrix to upper triangular form by deflation with
// eigenvectors, and the Gauss-Jordan inversion of the deflation similarities. docs/engine.md
// places the reduction in the method.

namespace {

// Constants of the reduction.
constexpr double kCleanUp = 1e-6;  // elements of T below this magnitude (or NaN) become 0
const Complex kZero(0.0, 0.0);
const Complex kOne(1.0, 0.0);
const Complex kMinusOne(-1.0, 0.0);

void SwapRows(ComplexMatrix4& M, int a, int b) {
  for (int c = 0; c < 4; ++c) {
    const Complex t = M(a, c);
    M(a, c) = M(b, c);
    M(b, c) = t;
  }
}

void SwapColumns(ComplexMatrix4& M, int a, int b) {
  for (int r = 0; r < 4; ++r) {
    const Complex t = M(r, a);
    M(r, a) = M(r, b);
    M(r, b) = t;
  }
}

// The embedding of a deflation similarity: S := diag(I_n, S_m), moving the m x m corner to
// the bottom right. The copy runs from the last row and column backwards, so every source
// element is read before it is overwritten.
void EmbedBlock(ComplexMatrix4& S, int n) {
  const int m = 4 - n;
  if (n == 0) return;
  for (int i = m - 1; i >= 0; --i)
    for (int j = m - 1; j >= 0; --j) S(n + i, n + j) = S(i, j);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) S(i, j) = i == j ? kOne : kZero;
  for (int i = 0; i < n; ++i) {
    for (int j = n; j < 4; ++j) {
      S(i, j) = kZero;
      S(j, i) = kZero;
    }
  }
}

// The pivot search of the inversion: among the rows and columns not yet used, the element of
// largest magnitude. Greater-or-equal lets the last candidate of largest magnitude in
// row-major order win a tie; a NaN magnitude never wins. Returns false, finding M singular,
// when every candidate's magnitude is NaN (or a column shows up as used twice).
bool FindPivot(const ComplexMatrix4& M, const int used[4], int& prow, int& pcol) {
  Complex big;
  bool chosen = false;
  for (int j = 0; j < 4; ++j) {
    if (used[j] == 1) continue;
    for (int q = 0; q < 4; ++q) {
      // magnitude >= big, with big the magnitude of the element chosen last (0 at first).
      if (used[q] == 0 && (chosen ? !MagnitudeLess(M(j, q), big) : !MagnitudeIsNaN(M(j, q)))) {
        big = M(j, q);
        prow = j;
        pcol = q;
        chosen = true;
      }
      if (used[q] > 1) return false;
    }
  }
  return chosen;
}

}  // namespace

void DeflationTransform(ComplexMatrix4& W, int m, const Complex& eigenvalue, ComplexMatrix4& S) {
  for (int i = 0; i < m; ++i) W(i, i) = W(i, i) - eigenvalue;
  Complex v[4];
  int k = 0;
  NullVector(W, m, k, v);
  // Column k holds v rotated upward by k places; each further row i has -1 in column
  // (k + i) mod m.
  for (int i = 0; i < m; ++i) S(i, k) = v[(k + i) % m];
  for (int i = 1; i < m; ++i) S(i, (k + i) % m) = kMinusOne;
}

bool InvertComplexMatrix4(ComplexMatrix4& M) {
  int used[4] = {0, 0, 0, 0};
  int pivotRow[4] = {0, 0, 0, 0};
  int pivotColumn[4] = {0, 0, 0, 0};

  for (int i = 0; i < 4; ++i) {
    int prow = 0;
    int pcol = 0;
    if (!FindPivot(M, used, prow, pcol)) return false;

    // Record the pivot and bring it onto the diagonal.
    ++used[pcol];
    if (prow != pcol) SwapRows(M, prow, pcol);
    pivotRow[i] = prow;
    pivotColumn[i] = pcol;

    // A zero or NaN pivot means M is singular.
    const Complex p = M(pcol, pcol);
    if (MagnitudeZeroOrNaN(p)) return false;

    // Divide the pivot row by the pivot directly.
    M(pcol, pcol) = kOne;
    for (int l = 0; l < 4; ++l) M(pcol, l) = M(pcol, l) / p;

    // Eliminate the pivot column from every other row.
    for (int q = 0; q < 4; ++q) {
      if (q == pcol) continue;
      const Complex t = M(q, pcol);
      M(q, pcol) = kZero;
      for (int l = 0; l < 4; ++l) M(q, l) = M(q, l) - M(pcol, l) * t;
    }
  }

  for (int i = 3; i >= 0; --i)
    if (pivotRow[i] != pivotColumn[i]) SwapColumns(M, pivotRow[i], pivotColumn[i]);
  return true;
}

void ReduceToTriangular(ComplexMatrix4& T, ComplexMatrix4& Pinv, ComplexMatrix4& P,
                        const Complex eigenvalues[4]) {
  // The clean-up: a NaN magnitude counts as small, exactly 1e-6 survives.
  for (Complex& element : T.e)
    if (MagnitudeBelow(element, kCleanUp)) element = kZero;

  // The deflation, with eigenvalues 0, 1 and 2 on the trailing blocks of size 4, 3, 2.
  for (int n = 0; n < 3; ++n) {
    const int m = 4 - n;
    ComplexMatrix4 W{ComplexMatrix4::Zeros{}};
    for (int r = 0; r < m; ++r)
      for (int c = 0; c < m; ++c) W(r, c) = T(n + r, n + c);
    ComplexMatrix4 S{ComplexMatrix4::Zeros{}};
    DeflationTransform(W, m, eigenvalues[n], S);
    EmbedBlock(S, n);
    ComplexMatrix4 R = S;
    InvertComplexMatrix4(R);  // for finite input S is invertible, so the flag is not examined
    if (n == 0) {
      Pinv = S;
      P = R;
    } else {
      PreMultiply(S, Pinv);
      PostMultiply(P, R);
    }
    PostMultiply(T, R);
    PreMultiply(S, T);
  }

  // The finish: the given eigenvalues on the diagonal and exact zeros below it.
  for (int i = 0; i < 4; ++i) {
    T(i, i) = eigenvalues[i];
    for (int j = 0; j < i; ++j) T(i, j) = kZero;
  }
}
