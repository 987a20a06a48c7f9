/*
 * Brings N complex 4 x 4 matrices to upper triangular form, given their eigenvalues, and produces
 * the transform P and its inverse Pinv. Each of three steps takes the trailing block of T, finds a
 * null vector of the block minus one eigenvalue, builds from it a matrix S that clears the block's
 * first column, and replaces T by S T S^-1. The products of the S and of their inverses are
 * collected along the way. Load and Store move the data between the callers' matrices and the
 * lanes.
 */
#pragma once

// ReduceToTriangular (reduction/triangular_reduction.cpp) on N lanes, step for step: the
// deflation's block sizes are the same for every lane; the null vector's pivot and the
// inversion's pivots are each lane's own, applied by per-lane picks.

#include "reduction/lanes/null_vector_lanes.h"
#include "reduction/triangular_lanes.h"

namespace lanes {
inline namespace XF_LANES_ISA {

// An absolute threshold, applied once to the input matrix and not to later products.
constexpr double kCleanUp = 1e-6;

// Moves the m x m block from the top left to the bottom right of S, in place, and puts the
// identity before it.
template <int N>
void EmbedBlock(LaneMatrix<N>& S, int n) {
  const int m = 4 - n;
  if (n == 0) return;
  // Descending order is needed because source and target overlap: for n = 1, copying S(0, 0) to
  // S(1, 1) first would destroy S(1, 1) before it was moved.
  for (int i = m - 1; i >= 0; --i)
    for (int j = m - 1; j >= 0; --j) S(n + i, n + j) = S(i, j);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) S(i, j) = Constant<N>(i == j ? 1.0 : 0.0, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = n; j < 4; ++j) {
      S(i, j) = Constant<N>(0.0, 0.0);
      S(j, i) = Constant<N>(0.0, 0.0);
    }
  }
}

// S maps v to the first unit vector, so S W S^-1 has a zero first column. For m = 2, k = 1 and v =
// (-0.75, 1), the rows are (0, 1) and (-1, -0.75), and S v = (1, 0.75 - 0.75) = (1, 0). S must be
// zero on entry, as only these entries are written, and W is destroyed.
template <int N>
void DeflationTransform(LaneMatrix<N>& W, int m, const LaneComplex<N>& eigenvalue,
                        LaneMatrix<N>& S) {
  for (int i = 0; i < m; ++i) W(i, i) = W(i, i) - eigenvalue;
  LaneComplex<N> v[4];
  Mask<N> k;
  NullVector<N>(W, m, k, v);
  // Row i: v[(k + i) mod m] in column k, and -1 in column (k + i) mod m for i >= 1.
  for (int i = 0; i < m; ++i) {
    Mask<N> shifted = k + i;
    // k + i stays below 2m, so one subtraction is enough: m = 3, k = 2, i = 2 gives 4, then 1.
    shifted = SelectIndex<N>(shifted >= m, shifted - m, shifted);
    const LaneComplex<N> rotated = Pick(v, shifted, m);
    for (int c = 0; c < m; ++c) {
      S(i, c) = Select<N>(k == c, rotated, S(i, c));
      if (i >= 1) S(i, c) = Select<N>(shifted == c, Constant<N>(-1.0, 0.0), S(i, c));
    }
  }
}

// Row r of M in each lane's own row index.
template <int N>
void PickRow(const LaneMatrix<N>& M, Mask<N> r, LaneComplex<N> row[4]) {
  for (int c = 0; c < 4; ++c) {
    LaneComplex<N> column[4] = {M(0, c), M(1, c), M(2, c), M(3, c)};
    row[c] = Pick(column, r, 4);
  }
}

template <int N>
void PutRow(LaneMatrix<N>& M, Mask<N> r, const LaneComplex<N> row[4], Mask<N> where) {
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 4; ++c) M(i, c) = Select<N>(where & (r == i), row[c], M(i, c));
}

// row and column are meaningful only where found is set.
template <int N>
struct Pivot {
  Mask<N> row;
  Mask<N> column;
  Mask<N> found;
};

// FindPivot per lane: used[j] counts the times column j was a pivot. MagnitudeLess against
// the element chosen last, with each element's squared magnitude formed once.
template <int N>
Pivot<N> FindPivot(const LaneMatrix<N>& M, const Mask<N> used[4], Mask<N> on) {
  Pivot<N> p{SplatIndex<N>(0), SplatIndex<N>(0), NoLanes<N>()};
  LaneComplex<N> big = Constant<N>(0.0, 0.0);
  Real<N> bigSquared = Splat<N>(0.0);
  Mask<N> open = on;  // lanes whose search has not returned
  for (int j = 0; j < 4; ++j) {
    // A row that has served as pivot is left out; after the swap in Invert its index equals the
    // pivot's column.
    const Mask<N> row = open & (used[j] != 1);
    for (int q = 0; q < 4; ++q) {
      const Mask<N> free = row & (used[q] == 0);
      const Mask<N> twice = row & (used[q] > 1);
      p.found &= ~twice;
      if (Any(free)) {
        const LaneComplex<N>& z = M(j, q);
        const Real<N> squared = SquaredMagnitude(z);
        const Order<N> o = SquaredOrderFrom<N>(squared, bigSquared);
        const Mask<N> undecided = Undecided(o) & free & p.found;
        Mask<N> less = o.less;
        if (Any(undecided))
          less |= undecided & IsBelow(Abs<N>(z, undecided), Abs<N>(big, undecided));
        // The first candidate is taken unless its magnitude is NaN. After that, any element not
        // less than the one held replaces it, so of equal magnitudes the last one scanned wins.
        const Mask<N> better = free & SelectIndex<N>(p.found, ~less, ~MagnitudeIsNaN(z));
        big = Select<N>(better, z, big);
        bigSquared = Select<N>(better, squared, bigSquared);
        p.row = SelectIndex<N>(better, SplatIndex<N>(j), p.row);
        p.column = SelectIndex<N>(better, SplatIndex<N>(q), p.column);
        p.found |= better;
      }
      open &= ~twice;
    }
  }
  return p;
}

// InvertComplexMatrix4 per lane; a lane found singular stops where the one-matrix code
// returns.
template <int N>
void Invert(LaneMatrix<N>& M) {
  // Gauss-Jordan elimination in place with full pivoting. The counts ensure that each column
  // serves as pivot once.
  Mask<N> used[4] = {SplatIndex<N>(0), SplatIndex<N>(0), SplatIndex<N>(0), SplatIndex<N>(0)};
  Mask<N> pivotRow[4];
  Mask<N> pivotColumn[4];
  Mask<N> alive = AllLanes<N>();
  for (int i = 0; i < 4; ++i) {
    const Pivot<N> pivot = FindPivot<N>(M, used, alive);
    alive &= pivot.found;
    // Subtracting a set mask, -1, adds one to the count of the lane's pivot column.
    for (int c = 0; c < 4; ++c) used[c] -= alive & (pivot.column == c);

    const Mask<N> swap = alive & (pivot.row != pivot.column);
    if (Any(swap)) {
      LaneComplex<N> a[4], b[4];
      // Both rows are read before either is written, or the second write would copy a row onto
      // itself.
      PickRow<N>(M, pivot.row, a);
      PickRow<N>(M, pivot.column, b);
      PutRow<N>(M, pivot.row, b, swap);
      PutRow<N>(M, pivot.column, a, swap);
    }
    pivotRow[i] = pivot.row;
    pivotColumn[i] = pivot.column;

    LaneComplex<N> prow[4];
    PickRow<N>(M, pivot.column, prow);
    const LaneComplex<N> p = Pick(prow, pivot.column, 4);
    // An all-zero remainder still yields a pivot, of value 0, and is caught here before the
    // division. Such a lane keeps M as it stands, partly reduced.
    alive &= ~MagnitudeZeroOrNaN(p);
    if (!Any(alive)) return;

    // The 1 stands for the identity's column, so the division leaves 1/p here: a pivot of 4
    // becomes 0.25.
    Put<N>(prow, pivot.column, 4, Constant<N>(1.0, 0.0), alive);
    for (int l = 0; l < 4; ++l) prow[l] = Select<N>(alive, prow[l] / p, prow[l]);
    PutRow<N>(M, pivot.column, prow, alive);

    for (int q = 0; q < 4; ++q) {
      const Mask<N> eliminate = alive & (pivot.column != q);
      LaneComplex<N>* row = &M(q, 0);
      // t is saved before its cell is zeroed; the subtraction then leaves -t/p there, the
      // inverse's entry.
      const LaneComplex<N> t = Pick(row, pivot.column, 4);
      Put<N>(row, pivot.column, 4, Constant<N>(0.0, 0.0), eliminate);
      for (int l = 0; l < 4; ++l) row[l] = Select<N>(eliminate, row[l] - prow[l] * t, row[l]);
    }
  }
  // Row swaps of the matrix become column swaps of its inverse, and they must be undone from last
  // to first.
  for (int i = 3; i >= 0; --i) {
    const Mask<N> swap = alive & (pivotRow[i] != pivotColumn[i]);
    if (!Any(swap)) continue;
    for (int r = 0; r < 4; ++r) {
      LaneComplex<N>* row = &M(r, 0);
      const LaneComplex<N> a = Pick(row, pivotRow[i], 4);
      const LaneComplex<N> b = Pick(row, pivotColumn[i], 4);
      Put<N>(row, pivotRow[i], 4, b, swap);
      Put<N>(row, pivotColumn[i], 4, a, swap);
    }
  }
}

// `which` selects the T, Pinv or P pointer of each entry; matrix i goes to lane i. `lanes` must
// hold at least N entries.
template <int N>
LaneMatrix<N> Load(const TriangularLane* lanes, ComplexMatrix4* TriangularLane::*which) {
  LaneMatrix<N> M;
  for (int k = 0; k < 16; ++k) {
    for (int i = 0; i < N; ++i) {
      M.e[k].re[i] = (lanes[i].*which)->e[k].re;
      M.e[k].im[i] = (lanes[i].*which)->e[k].im;
    }
  }
  return M;
}

template <int N>
void Store(const LaneMatrix<N>& M, const TriangularLane* lanes,
           ComplexMatrix4* TriangularLane::*which) {
  for (int k = 0; k < 16; ++k) {
    for (int i = 0; i < N; ++i) {
      (lanes[i].*which)->e[k].re = M.e[k].re[i];
      (lanes[i].*which)->e[k].im = M.e[k].im[i];
    }
  }
}

// Everything inlined into the one function: the lanes' values stay in registers from step to
// step instead of passing through memory at every call (about 10 % of the time).
template <int N>
[[gnu::flatten]] void ReduceToTriangular(const TriangularLane* lanes) {
  LaneMatrix<N> T = Load<N>(lanes, &TriangularLane::T);
  LaneComplex<N> eigenvalues[4];
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < N; ++i) {
      eigenvalues[k].re[i] = lanes[i].eigenvalues[k].re;
      eigenvalues[k].im[i] = lanes[i].eigenvalues[k].im;
    }
  }

  for (LaneComplex<N>& element : T.e) {
    const Mask<N> small = MagnitudeBelow<N>(element, kCleanUp, AllLanes<N>());
    element = Select<N>(small, Constant<N>(0.0, 0.0), element);
  }

  LaneMatrix<N> Pinv, P;
  // Three steps are enough: the block left after them is 1 x 1.
  for (int n = 0; n < 3; ++n) {
    const int m = 4 - n;
    LaneMatrix<N> W = Zeros<N>();
    for (int r = 0; r < m; ++r)
      for (int c = 0; c < m; ++c) W(r, c) = T(n + r, n + c);
    LaneMatrix<N> S = Zeros<N>();
    DeflationTransform<N>(W, m, eigenvalues[n], S);
    EmbedBlock<N>(S, n);
    // Invert works in place, and S is still needed for the products below.
    LaneMatrix<N> R = S;
    Invert<N>(R);
    if (n == 0) {
      Pinv = S;
      P = R;
    } else {
      // New factors go on the left of Pinv and on the right of P: after n = 1, Pinv = S1 S0 and P
      // = R0 R1, so the two remain inverses of each other up to rounding.
      Pinv = Product<N>(S, Pinv);
      P = Product<N>(P, R);
    }
    T = Product<N>(T, R);
    T = Product<N>(S, T);
  }

  // Replaces the rounding residue below the diagonal by exact zeros, and the computed diagonal by
  // the given eigenvalues, including the fourth, which no step used.
  for (int i = 0; i < 4; ++i) {
    T(i, i) = eigenvalues[i];
    for (int j = 0; j < i; ++j) T(i, j) = Constant<N>(0.0, 0.0);
  }
  Store<N>(T, lanes, &TriangularLane::T);
  Store<N>(Pinv, lanes, &TriangularLane::Pinv);
  Store<N>(P, lanes, &TriangularLane::P);
}

}  // namespace XF_LANES_ISA
}  // namespace lanes
