#pragma once

// A 4x4 complex matrix on N lanes, row-major as ComplexMatrix4, and per-lane picks of rows,
// columns and entries by a per-lane index.

#include "reduction/lanes/lane_complex.h"

namespace lanes {
inline namespace XF_LANES_ISA {

template <int N>
struct LaneMatrix {
  LaneComplex<N> e[16];

  LaneComplex<N>& operator()(int r, int c) { return e[4 * r + c]; }
  const LaneComplex<N>& operator()(int r, int c) const { return e[4 * r + c]; }
};

template <int N>
LaneMatrix<N> Zeros() {
  LaneMatrix<N> M;
  for (LaneComplex<N>& z : M.e) z = Constant<N>(0.0, 0.0);
  return M;
}

template <int N>
void SetIdentity(LaneMatrix<N>& M) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) M(r, c) = Constant<N>(r == c ? 1.0 : 0.0, 0.0);
}

// values[index] in each lane, for an index below count.
template <int N>
LaneComplex<N> Pick(const LaneComplex<N>* values, Mask<N> index, int count) {
  LaneComplex<N> z = values[0];
  for (int k = 1; k < count; ++k) z = Select<N>(index == k, values[k], z);
  return z;
}

// values[index] := z in the lanes of `where`.
template <int N>
void Put(LaneComplex<N>* values, Mask<N> index, int count, const LaneComplex<N>& z, Mask<N> where) {
  for (int k = 0; k < count; ++k) values[k] = Select<N>(where & (index == k), z, values[k]);
}

// Each element ((p0 + p1) + p2) + p3, p_k = left(i, k) right(k, j), as Multiply.
template <int N>
LaneMatrix<N> Product(const LaneMatrix<N>& left, const LaneMatrix<N>& right) {
  LaneMatrix<N> out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const LaneComplex<N> p0 = left(i, 0) * right(0, j);
      const LaneComplex<N> p1 = left(i, 1) * right(1, j);
      const LaneComplex<N> p2 = left(i, 2) * right(2, j);
      const LaneComplex<N> p3 = left(i, 3) * right(3, j);
      out(i, j) = {((p0.re + p1.re) + p2.re) + p3.re, ((p0.im + p1.im) + p2.im) + p3.im};
    }
  }
  return out;
}

}  // namespace XF_LANES_ISA
}  // namespace lanes
