/*
 * Finds the null vector of the leading m x m block through a singular value decomposition in the
 * Golub-Reinsch manner. Reflections from both sides first reduce B to a diagonal d and a
 * superdiagonal e, leaving their vectors in B. V is then built backwards from the row vectors, and
 * shifted QR sweeps shrink e while rotating V's columns. The column belonging to the smallest |d|
 * is finally divided by its largest component. The left factor is never accumulated.
 */
#pragma once

// The null vector by the bilinear (complex-orthogonal) decomposition: no conjugation, and
// nothing that makes the bidiagonal real between the accumulation of V and the QR sweeps.
// Used only to check that the unitary NullVector keeps every real case bit for bit. Written
// on its own from the method's description, with plain comparisons spelled out at each site
// (deliberately not sharing the engine's helpers).

#include <cmath>

#include "complex/complex.h"
#include "complex/complex_matrix4.h"
#include "reduction/testing.h"

namespace as_written {

// True when x is too small to change A: with A = 1, 1e-17 passes and 1e-15 does not. NaN passes
// too, which lets the searches stop.
inline bool SplitHolds(double x, double A) {
  const double s = x + A;
  return s == A || std::isnan(s);
}

// B is overwritten, and only the first m entries of v and dOut are written; m may be at most 4,
// the size of the work arrays.
inline void NullVector(ComplexMatrix4& B, int m, int& pivot, Complex v[4], Complex dOut[4]) {
  Complex d[4], e[4];
  ComplexMatrix4 V;
  Complex g(0, 0), s(0, 0), f(0, 0), h(0, 0);
  double scale = 0, A = 0;
  for (int i = 0; i < m; ++i) {
    const int l = i + 1;
    e[i] = Complex(scale, 0) * g;
    g = Complex(0, 0);
    s = Complex(0, 0);
    scale = 0;
    for (int k = i; k < m; ++k) scale = scale + Abs(B(k, i));
    if (!(scale == 0 || std::isnan(scale))) {
      for (int k = i; k < m; ++k) {
        B(k, i) = Complex(B(k, i).re / scale, B(k, i).im / scale);
        s = s + B(k, i) * B(k, i);
      }
      f = B(i, i);
      // The root gets the sign opposite to f, so f - g does not cancel for real input. Column (3,
      // 4) has scale 7 and s = 25/49, giving g = -5/7 and d = -5.
      g = -AlignSign(Sqrt(s), f);
      h = f * g - s;
      B(i, i) = f - g;
      for (int j = l; j < m; ++j) {
        s = Complex(0, 0);
        for (int k = i; k < m; ++k) s = s + B(k, i) * B(k, j);
        f = s / h;
        for (int k = i; k < m; ++k) B(k, j) = B(k, j) + f * B(k, i);
      }
    }
    d[i] = Complex(scale, 0) * g;
    g = Complex(0, 0);
    s = Complex(0, 0);
    scale = 0;
    if (i < m - 1) {
      for (int k = l; k < m; ++k) scale = scale + Abs(B(i, k));
      if (!(scale == 0 || std::isnan(scale))) {
        for (int k = l; k < m; ++k) {
          B(i, k) = Complex(B(i, k).re / scale, B(i, k).im / scale);
          s = s + B(i, k) * B(i, k);
        }
        f = B(i, l);
        g = -AlignSign(Sqrt(s), f);
        h = f * g - s;
        B(i, l) = f - g;
        // The tail of e is scratch space here; each entry gets its final value when the outer loop
        // reaches its index.
        for (int k = l; k < m; ++k) e[k] = B(i, k) / h;
        for (int j = l; j < m; ++j) {
          s = Complex(0, 0);
          for (int k = l; k < m; ++k) s = s + B(j, k) * B(i, k);
          for (int k = l; k < m; ++k) B(j, k) = B(j, k) + s * e[k];
        }
        for (int k = l; k < m; ++k) B(i, k) = scale * B(i, k);
      }
    }
    // A becomes the yardstick for the split tests. A NaN sum fails this comparison, so A itself is
    // never NaN.
    if (Abs(d[i]) + Abs(e[i]) > A) A = Abs(d[i]) + Abs(e[i]);
  }
  int l = m;
  for (int i = m - 1; i >= 0; --i) {
    if (i < m - 1) {
      const bool gNonZero = (g.re != 0 && !std::isnan(g.re)) || (g.im != 0 && !std::isnan(g.im));
      if (gNonZero) {
        // g still holds e[l] from the previous step. Dividing twice avoids forming the product
        // B(i, l) * g, which could underflow.
        for (int j = l; j < m; ++j) V(j, i) = (B(i, j) / B(i, l)) / g;
        for (int j = l; j < m; ++j) {
          s = Complex(0, 0);
          for (int k = l; k < m; ++k) s = s + B(i, k) * V(k, j);
          for (int k = l; k < m; ++k) V(k, j) = V(k, j) + s * V(k, i);
        }
      }
      for (int j = l; j < m; ++j) {
        V(j, i) = Complex(0, 0);
        V(i, j) = Complex(0, 0);
      }
    }
    V(i, i) = Complex(1, 0);
    g = e[i];
    l = i;
  }
  for (int k = m - 1; k >= 0; --k) {
    for (int its = 0; its < 30; ++its) {
      bool flag = true;
      int ll;
      for (ll = k; ll >= 0; --ll) {
        // e[0] is zero from the reduction, so the search stops here at ll = 0 at the latest and
        // d[-1] is not read.
        if (SplitHolds(Abs(e[ll]), A)) {
          flag = false;
          break;
        }
        if (SplitHolds(Abs(d[ll - 1]), A)) break;
      }
      // d[ll - 1] is negligible but e[ll] is not: rotations from the left push e[ll] out of the
      // block, so V needs no update.
      if (flag) {
        Complex c(0, 0);
        s = Complex(1, 0);
        for (int i = ll; i <= k; ++i) {
          f = s * e[i];
          e[i] = c * e[i];
          if (SplitHolds(Abs(f), A)) break;
          g = d[i];
          h = ComplexHypot(f, g);
          d[i] = h;
          h = Complex(1, 0) / h;
          c = g * h;
          s = (-f) * h;
        }
      }
      Complex z = d[k];
      // d[k] has separated and keeps its sign. Without this exit, the values left after 30 passes
      // are used as they are.
      if (ll == k) break;
      Complex x = d[ll], y = d[k - 1];
      g = e[k - 1];
      h = e[k];
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / ((Complex(2, 0) * h) * y);
      g = ComplexHypot(f, Complex(1, 0));
      f = ((x - z) * (x + z) + h * (y / (f + AlignSign(g, f)) - h)) / x;
      Complex c(1, 0);
      s = Complex(1, 0);
      for (int j = ll; j <= k - 1; ++j) {
        const int i = j + 1;
        g = e[i];
        y = d[i];
        h = s * g;
        g = c * g;
        z = ComplexHypot(f, h);
        e[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y = y * c;
        for (int r = 0; r < m; ++r) {
          const Complex p = V(r, j), q = V(r, i);
          V(r, j) = p * c + q * s;
          V(r, i) = q * c - p * s;
        }
        z = ComplexHypot(f, h);
        d[j] = z;
        // For tiny or NaN z the c and s of the first rotation stay in use; the bound is absolute,
        // whatever the scale of B.
        if (Abs(z) > 1e-12) {
          z = Complex(1, 0) / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
      }
      e[ll] = Complex(0, 0);
      e[k] = f;
      d[k] = x;
    }
  }
  int idx = 0;
  // Ties keep the lower index, but a NaN on either side moves idx on: magnitudes (1, NaN, 2) end
  // at index 2.
  for (int i = 1; i < m; ++i)
    if (Abs(d[i]) < Abs(d[idx]) || std::isnan(Abs(d[i])) || std::isnan(Abs(d[idx]))) idx = i;
  for (int i = 0; i < m; ++i) v[i] = V(i, idx);
  int pos = 0;
  Complex ref(0, 0);
  for (int i = 0; i < m; ++i)
    if (Abs(v[i]) > Abs(ref)) {
      ref = v[i];
      pos = i;
    }
  // Without a usable largest component, the result is the unit vector at pos, which is 0 if no
  // component exceeded zero.
  if (Abs(ref) < 1e-12 || std::isnan(Abs(ref))) {
    for (int i = 0; i < m; ++i) v[i] = Complex(i == pos ? 1 : 0, 0);
  } else {
    for (int i = 0; i < m; ++i) v[i] = v[i] / ref;
  }
  pivot = pos;
  for (int i = 0; i < m; ++i) dOut[i] = d[i];
}

}  // namespace as_written
