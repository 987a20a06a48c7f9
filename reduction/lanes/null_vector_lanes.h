/*
 * Finds, for N complex m x m matrices at once (m at most 4), the right singular vector of the
 * smallest singular value, scaled so that its largest component is 1. NullVector drives the
 * phases: B becomes a bidiagonal d, e, the right reflections left in B's rows are gathered into V,
 * unit factors make d and e real, and QR sweeps shrink e while rotating V's columns. Arithmetic
 * runs in all lanes and masks select what is kept, so discarded lanes may hold NaN. A Mask is also
 * an integer per lane, -1 for true, so row indices and counters share its type.
 */
#pragma once

// NullVector (reduction/null_vector.cpp) on N lanes: the same singular value decomposition,
// step for step, with each lane's branches as masks. The QR phase runs in lock step: every
// lane has its own row k, pass count and block start; a round of DiagonaliseBidiagonal moves
// each unfinished lane through the one-matrix loop up to its next sweep, then makes it.

#include "reduction/lanes/lane_matrix.h"

namespace lanes {
// The AVX2 and AVX-512 sources both instantiate these templates at N = 8, so this name has to
// differ between them, or the linker could keep one copy for both.
inline namespace XF_LANES_ISA {

// Both constants must equal those of the one-matrix code, or a lane could stop or branch at a
// different step from it.
constexpr int kMaxPasses = 30;
constexpr double kTiny = 1e-12;

template <int N>
Mask<N> HasImaginaryPart(const LaneComplex<N>& z) {
  return ~EqualOrNaN(z.im, Splat<N>(0.0));
}

// Negating only a nonzero part keeps a +0 from turning into -0, which would break bit equality
// with the one-matrix code.
template <int N>
LaneComplex<N> ConjPrime(const LaneComplex<N>& z) {
  return Select<N>(HasImaginaryPart(z), LaneComplex<N>{z.re, -z.im}, z);
}

template <int N>
Mask<N> NonZero(const LaneComplex<N>& z) {
  return ~EqualOrNaN(z.re, Splat<N>(0.0)) | ~EqualOrNaN(z.im, Splat<N>(0.0));
}

// The split test against A per lane, the square root skipped where the squares decide.
template <int N>
struct Negligible {
  Real<N> A;
  Real<N> halfUlp;

  explicit Negligible(Real<N> bound) : A(bound) {
    // For A = 1 the next double is 1 + 2^-52, so halfUlp is 2^-53, about 1.1e-16: |z| = 1e-17 is
    // negligible and 1e-15 is not.
    for (int i = 0; i < N; ++i) halfUlp[i] = (LaneNextUp(A[i]) - A[i]) * 0.5;
  }
  // The answer holds only in the lanes of `need`; an undecided lane outside it gets no usable
  // magnitude. Callers therefore AND the result with the mask they passed.
  Mask<N> operator()(const LaneComplex<N>& z, Mask<N> need) const {
    const Order<N> o = SquaredOrderTo<N>(z, halfUlp);
    const Mask<N> open = Undecided(o);
    if (!Any(need & open)) return o.less;
    return o.less | (open & EqualOrNaN(Abs<N>(z, need & open) + A, A));
  }
};

// Both formulas are evaluated and the pivot's imaginary part picks one per lane; g and h mean
// nothing outside `on`. Real example: the column (3, 4) over its scale 7 has f = 3/7 and s =
// 25/49, so g = -5/7 and h = -15/49 - 25/49 = -40/49. g points away from f, so the later f - g =
// 8/7 adds magnitudes and loses no digits.
template <int N>
void ReflectionPivot(const LaneComplex<N>& f, const LaneComplex<N>& s, Mask<N> on,
                     LaneComplex<N>& g, LaneComplex<N>& h) {
  const Mask<N> real = ~HasImaginaryPart(f);
  const LaneComplex<N> gReal = -AlignSign<N>(Sqrt<N>(s, on & real), f);
  const LaneComplex<N> hReal = f * gReal - s;
  const Real<N> sigma = SquareRoot(s.re);
  const Real<N> magnitude = Abs<N>(f, on & ~real);
  const Real<N> t = sigma / magnitude;
  const LaneComplex<N> gPhase{-(t * f.re), -(t * f.im)};
  const LaneComplex<N> hPhase{-(s.re + sigma * magnitude), Splat<N>(0.0)};
  g = Select<N>(real, gReal, gPhase);
  h = Select<N>(real, hReal, hPhase);
}

template <int N>
LaneComplex<N> DivideByReal(const LaneComplex<N>& z, Real<N> scale) {
  return {z.re / scale, z.im / scale};
}

// Step i must follow steps 0..i-1, since it works on what they left in rows and columns i..m-1.
// The result is scale x g, -5 for the column (3, 4), so a diagonal entry may be negative. The last
// step, with one element left, still reflects: 3 gives -3.
template <int N>
LaneComplex<N> ReflectColumn(LaneMatrix<N>& B, int m, int i) {
  LaneComplex<N> g = Constant<N>(0.0, 0.0);
  Real<N> scale = Splat<N>(0.0);
  for (int k = i; k < m; ++k) scale += Abs<N>(B(k, i), AllLanes<N>());
  // Lanes whose scale is 0 or NaN keep their column; dividing by a scale of 0 would fill it with
  // NaN.
  const Mask<N> on = ~EqualOrNaN(scale, Splat<N>(0.0));
  if (Any(on)) {
    LaneComplex<N> s = Constant<N>(0.0, 0.0);
    for (int k = i; k < m; ++k) {
      B(k, i) = Select<N>(on, DivideByReal<N>(B(k, i), scale), B(k, i));
      s = s + ConjPrime(B(k, i)) * B(k, i);
    }
    const LaneComplex<N> f = B(i, i);
    LaneComplex<N> gOn, h;
    ReflectionPivot<N>(f, s, on, gOn, h);
    g = Select<N>(on, gOn, g);
    B(i, i) = Select<N>(on, f - g, B(i, i));
    for (int j = i + 1; j < m; ++j) {
      LaneComplex<N> t = Constant<N>(0.0, 0.0);
      for (int k = i; k < m; ++k) t = t + ConjPrime(B(k, i)) * B(k, j);
      // h is never set to a usable value in the lanes outside `on`; the Select below discards
      // their quotient.
      const LaneComplex<N> factor = t / h;
      for (int k = i; k < m; ++k) B(k, j) = Select<N>(on, B(k, j) + factor * B(k, i), B(k, j));
    }
  }
  return LaneComplex<N>{scale, Splat<N>(0.0)} * g;
}

// Mirrors ReflectColumn on row i, from column i + 1, and needs i < m - 1. Only rows below i are
// updated, because row i itself stores the reflection's vector.
template <int N>
LaneComplex<N> ReflectRow(LaneMatrix<N>& B, int m, int i) {
  const int l = i + 1;
  LaneComplex<N> g = Constant<N>(0.0, 0.0);
  Real<N> scale = Splat<N>(0.0);
  for (int k = l; k < m; ++k) scale += Abs<N>(B(i, k), AllLanes<N>());
  const Mask<N> on = ~EqualOrNaN(scale, Splat<N>(0.0));
  if (Any(on)) {
    LaneComplex<N> s = Constant<N>(0.0, 0.0);
    for (int k = l; k < m; ++k) {
      B(i, k) = Select<N>(on, DivideByReal<N>(B(i, k), scale), B(i, k));
      s = s + ConjPrime(B(i, k)) * B(i, k);
    }
    const LaneComplex<N> f = B(i, l);
    LaneComplex<N> gOn, h;
    ReflectionPivot<N>(f, s, on, gOn, h);
    g = Select<N>(on, gOn, g);
    B(i, l) = Select<N>(on, f - g, B(i, l));
    LaneComplex<N> w[4];
    for (int k = l; k < m; ++k) w[k] = B(i, k) / h;
    for (int j = l; j < m; ++j) {
      LaneComplex<N> t = Constant<N>(0.0, 0.0);
      for (int k = l; k < m; ++k) t = t + B(j, k) * ConjPrime(B(i, k));
      for (int k = l; k < m; ++k) B(j, k) = Select<N>(on, B(j, k) + t * w[k], B(j, k));
    }
    // AccumulateRightTransforms divides by e[l], which includes the scale, and multiplies by this
    // row. With the row back at full size the two scales cancel; left divided, every right
    // reflection would be wrong by that factor.
    for (int k = l; k < m; ++k) B(i, k) = Select<N>(on, Scale<N>(scale, B(i, k)), B(i, k));
  }
  return LaneComplex<N>{scale, Splat<N>(0.0)} * g;
}

// The column step comes first because it changes row i, which the row step then reads. e[0] has no
// matrix entry behind it, but BidiagonalBound and the QR phase read it, so it must be 0.
template <int N>
void Bidiagonalise(LaneMatrix<N>& B, int m, LaneComplex<N> d[4], LaneComplex<N> e[4]) {
  e[0] = Constant<N>(0.0, 0.0);
  for (int i = 0; i < m; ++i) {
    d[i] = ReflectColumn(B, m, i);
    if (i < m - 1) e[i + 1] = ReflectRow(B, m, i);
  }
}

// For d = (3, -4) and e = (0, 2) the bound is 4 + 2 = 6. It is fixed before the QR phase, so every
// split test of a lane uses the same scale.
template <int N>
Real<N> BidiagonalBound(const LaneComplex<N> d[4], const LaneComplex<N> e[4], int m) {
  Real<N> A = Splat<N>(0.0);
  for (int i = 0; i < m; ++i) {
    const Real<N> bound = Abs<N>(d[i], AllLanes<N>()) + Abs<N>(e[i], AllLanes<N>());
    A = Select<N>(IsAbove(bound, A), bound, A);
  }
  return A;
}

// Going from the last reflection to the first lets step i touch only rows and columns i + 1..m-1
// of V. Column i below the diagonal serves as scratch for the scaled vector until the end of the
// step.
template <int N>
void AccumulateRightTransforms(const LaneMatrix<N>& B, int m, const LaneComplex<N> e[4],
                               LaneMatrix<N>& V) {
  SetIdentity(V);
  for (int i = m - 2; i >= 0; --i) {
    const int l = i + 1;
    const LaneComplex<N>& g = e[l];
    const Mask<N> on = NonZero(g);
    if (Any(on)) {
      // Two divisions avoid forming the product B(i, l) x g, which could underflow or overflow
      // where the quotients do not.
      for (int j = l; j < m; ++j)
        V(j, i) = Select<N>(on, (ConjPrime(B(i, j)) / ConjPrime(B(i, l))) / g, V(j, i));
      for (int j = l; j < m; ++j) {
        LaneComplex<N> s = Constant<N>(0.0, 0.0);
        for (int k = l; k < m; ++k) s = s + B(i, k) * V(k, j);
        for (int k = l; k < m; ++k) V(k, j) = Select<N>(on, V(k, j) + s * V(k, i), V(k, j));
      }
    }
    // Runs in every lane: it clears the scratch column where a reflection was applied.
    for (int j = l; j < m; ++j) {
      V(j, i) = Constant<N>(0.0, 0.0);
      V(i, j) = Constant<N>(0.0, 0.0);
    }
  }
}

// TakePhase in the lanes of `on`: the factor conj(z)/|z|, and |z| + 0i left in z.
template <int N>
LaneComplex<N> TakePhase(LaneComplex<N>& z, Mask<N> on) {
  const Real<N> a = Abs<N>(z, on);
  const LaneComplex<N> phase{z.re / a, -(z.im / a)};
  z = Select<N>(on, LaneComplex<N>{a, Splat<N>(0.0)}, z);
  return phase;
}

// One forward pass is enough: the factor that makes e[i] real acts on column i, so it also changes
// d[i] and V; the one that then makes d[i] real acts on row i, so it changes only e[i + 1], which
// the next turn handles. The row factor is not recorded in V, which holds right-hand transforms
// only. Negative real entries are left negative.
template <int N>
void MakeBidiagonalReal(LaneComplex<N> d[4], LaneComplex<N> e[4], LaneMatrix<N>& V, int m) {
  for (int i = 0; i < m; ++i) {
    if (i >= 1) {
      const Mask<N> on = HasImaginaryPart(e[i]);
      if (Any(on)) {
        const LaneComplex<N> q = TakePhase(e[i], on);
        d[i] = Select<N>(on, d[i] * q, d[i]);
        for (int r = 0; r < m; ++r) V(r, i) = Select<N>(on, V(r, i) * q, V(r, i));
      }
    }
    const Mask<N> on = HasImaginaryPart(d[i]);
    if (Any(on)) {
      const LaneComplex<N> p = TakePhase(d[i], on);
      if (i < m - 1) e[i + 1] = Select<N>(on, p * e[i + 1], e[i + 1]);
    }
  }
}

// Each lane's place in the one-matrix QR loop.
template <int N>
struct QrState {
  Mask<N> k;       // the row being finished; below 0 once the lane is done
  Mask<N> passes;  // sweeps made for row k
};

template <int N>
struct LaneSplit {
  // First row of the block that ends at the lane's k; stays 0 when no test succeeds.
  Mask<N> lo;
  // Lanes where d[lo - 1] was negligible but e[lo] was not, so e[lo] must still be chased out.
  Mask<N> cancel;
};

// All lanes share the descending lo, and a lane joins once lo reaches its own k. With m = 4 and k
// = 2, a lane sits out lo = 3, tests e[2] then d[1], then e[1] and d[0], and otherwise ends with
// lo = 0. A lane with k = 0 makes no test and so counts as converged.
template <int N>
LaneSplit<N> FindSplit(const LaneComplex<N> d[4], const LaneComplex<N> e[4], int m, Mask<N> k,
                       Mask<N> live, const Negligible<N>& negligible) {
  LaneSplit<N> split{SplatIndex<N>(0), NoLanes<N>()};
  Mask<N> searching = live;
  for (int lo = m - 1; lo > 0; --lo) {
    const Mask<N> here = searching & (k >= lo);
    // Not a break: lanes with a smaller k may still join at a lower lo.
    if (!Any(here)) continue;
    const Mask<N> atE = here & negligible(e[lo], here);
    const Mask<N> nextD = here & ~atE;
    const Mask<N> atD = nextD & negligible(d[lo - 1], nextD);
    const Mask<N> found = atE | atD;
    split.lo = SelectIndex<N>(found, SplatIndex<N>(lo), split.lo);
    split.cancel |= atD;
    searching &= ~found;
  }
  return split;
}

// With e[lo] = 3 and d[lo] = 4, the first step sets e[lo] to 0 and d[lo] to 5, leaving c = 0.8 and
// s = -0.6; the next pushes on f = -0.6 x e[lo + 1].
template <int N>
void CancelSuperdiagonal(LaneComplex<N> d[4], LaneComplex<N> e[4], int m, Mask<N> lo, Mask<N> k,
                         Mask<N> on, const Negligible<N>& negligible) {
  LaneComplex<N> c = Constant<N>(0.0, 0.0);
  LaneComplex<N> s = Constant<N>(1.0, 0.0);
  Mask<N> running = on;
  for (int i = 0; i < m; ++i) {
    const Mask<N> here = running & (lo <= i) & (k >= i);
    if (!Any(here)) continue;
    const LaneComplex<N> f = s * e[i];
    // Done before the negligible test, so a lane that stops here still has this e[i] scaled by c.
    e[i] = Select<N>(here, c * e[i], e[i]);
    const Mask<N> done = here & negligible(f, here);
    running &= ~done;
    const Mask<N> go = here & ~done;
    const LaneComplex<N> g = d[i];
    LaneComplex<N> h = ComplexHypot<N>(f, g, go);
    d[i] = Select<N>(go, h, d[i]);
    h = Constant<N>(1.0, 0.0) / h;
    c = Select<N>(go, g * h, c);
    s = Select<N>(go, (-f) * h, s);
  }
}

// Lanes of `on` have k > lo, so k - 1 is a valid row, and their e[k] failed the negligible test.
// Other lanes may have k below 1; their picks and quotients are discarded by Sweep.
template <int N>
LaneComplex<N> ShiftedStart(const LaneComplex<N> d[4], const LaneComplex<N> e[4], int m, Mask<N> lo,
                            Mask<N> k, Mask<N> on) {
  const LaneComplex<N> x = Pick(d, lo, m);
  const LaneComplex<N> y = Pick(d, k - 1, m);
  const LaneComplex<N> z = Pick(d, k, m);
  const LaneComplex<N> g = Pick(e, k - 1, m);
  const LaneComplex<N> h = Pick(e, k, m);
  const LaneComplex<N> two = Constant<N>(2.0, 0.0);
  const LaneComplex<N> f = ((y - z) * (y + z) + (g - h) * (g + h)) / ((two * h) * y);
  const LaneComplex<N> r = ComplexHypot<N>(f, Constant<N>(1.0, 0.0), on);
  return ((x - z) * (x + z) + h * (y / (f + AlignSign(r, f)) - h)) / x;
}

template <int N>
void RotateColumns(LaneMatrix<N>& V, int m, int j, int i, const LaneComplex<N>& c,
                   const LaneComplex<N>& s, Mask<N> on) {
  for (int r = 0; r < m; ++r) {
    const LaneComplex<N> p = V(r, j);
    const LaneComplex<N> q = V(r, i);
    V(r, j) = Select<N>(on, p * c + q * s, p);
    V(r, i) = Select<N>(on, q * c - p * s, q);
  }
}

// Each turn makes a right rotation from (f, h), then a left one from (fj, h), and hands f, x, c
// and s to the next. The shared j runs over all rows, while `here` limits each lane to its own
// lo..k-1.
template <int N>
void Sweep(LaneComplex<N> d[4], LaneComplex<N> e[4], LaneMatrix<N>& V, int m, Mask<N> lo, Mask<N> k,
           LaneComplex<N> f, Mask<N> on) {
  LaneComplex<N> x = Pick(d, lo, m);
  LaneComplex<N> c = Constant<N>(1.0, 0.0);
  LaneComplex<N> s = Constant<N>(1.0, 0.0);
  const LaneComplex<N> one = Constant<N>(1.0, 0.0);
  for (int j = 0; j < m - 1; ++j) {
    const Mask<N> here = on & (lo <= j) & (k > j);
    if (!Any(here)) continue;
    const int i = j + 1;
    LaneComplex<N> g = e[i];
    LaneComplex<N> y = d[i];
    LaneComplex<N> h = s * g;
    g = c * g;
    LaneComplex<N> z = ComplexHypot<N>(f, h, here);
    e[j] = Select<N>(here, z, e[j]);
    LaneComplex<N> cj = f / z;
    LaneComplex<N> sj = h / z;
    const LaneComplex<N> fj = x * cj + g * sj;
    g = g * cj - x * sj;
    h = y * sj;
    y = y * cj;
    RotateColumns<N>(V, m, j, i, cj, sj, here);
    z = ComplexHypot<N>(fj, h, here);
    d[j] = Select<N>(here, z, d[j]);
    // Where |z| is not above kTiny, dividing by it is avoided and the left rotation reuses the
    // right rotation's cj and sj.
    const Mask<N> renorm = MagnitudeAbove<N>(z, kTiny, here);
    const LaneComplex<N> zi = one / z;
    cj = Select<N>(renorm, fj * zi, cj);
    sj = Select<N>(renorm, h * zi, sj);
    f = Select<N>(here, cj * g + sj * y, f);
    x = Select<N>(here, cj * y - sj * g, x);
    c = Select<N>(here, cj, c);
    s = Select<N>(here, sj, s);
  }
  // Must follow the loop, whose first turn stores its z in e[lo]. Since k > lo, the write to e[k]
  // cannot undo this one.
  Put<N>(e, lo, m, Constant<N>(0.0, 0.0), on);
  Put<N>(e, k, m, f, on);
  Put<N>(d, k, m, x, on);
}

// Moves every lane of `pending` on through the split tests, cancellations and converged rows
// until it needs a sweep (then in the result, with its block start in lo) or is done.
template <int N>
Mask<N> SettleLanes(LaneComplex<N> d[4], LaneComplex<N> e[4], int m, QrState<N>& state,
                    Mask<N> pending, Mask<N>& lo, const Negligible<N>& negligible) {
  Mask<N> ready = NoLanes<N>();
  while (Any(pending)) {
    const LaneSplit<N> split = FindSplit<N>(d, e, m, state.k, pending, negligible);
    const Mask<N> cancel = pending & split.cancel;
    // Comes before the convergence test because a block of one row may need it too, and it then
    // changes d[k].
    if (Any(cancel)) CancelSuperdiagonal<N>(d, e, m, split.lo, state.k, cancel, negligible);
    const Mask<N> converged = pending & (split.lo == state.k);
    const Mask<N> sweep = pending & ~converged;
    // Written only for sweeping lanes: others may go round again, and those rounds must not
    // disturb a block start already settled.
    lo = SelectIndex<N>(sweep, split.lo, lo);
    ready |= sweep;
    state.k += converged;  // a set mask is -1
    state.passes = SelectIndex<N>(converged, SplatIndex<N>(0), state.passes);
    // A converged lane goes straight to its next row, so one call can finish several rows; k = -1
    // ends it.
    pending = converged & (state.k >= 0);
  }
  return ready;
}

// One half of a Twin of lanes: its lo (0) or hi (1) register.
template <int N, class T>
auto HalfOf(const T& x, int which) {
  return which == 0 ? x.lo : x.hi;
}
template <int N, class T, class H>
void PutHalf(T& x, int which, const H& half) {
  (which == 0 ? x.lo : x.hi) = half;
}

// A sweep round of the lanes of `sweep` on one half of a Twin: the other half's lanes take no
// part, so their values need not be computed.
template <int N>
void SweepHalf(LaneComplex<N> d[4], LaneComplex<N> e[4], LaneMatrix<N>& V, int m, Mask<N> lo,
               Mask<N> k, Mask<N> sweep, int which) {
  constexpr int H = N / 2;
  LaneComplex<H> dh[4], eh[4];
  LaneMatrix<H> Vh;
  for (int i = 0; i < m; ++i) {
    dh[i] = {HalfOf<N>(d[i].re, which), HalfOf<N>(d[i].im, which)};
    eh[i] = {HalfOf<N>(e[i].re, which), HalfOf<N>(e[i].im, which)};
    for (int j = 0; j < m; ++j)
      Vh(i, j) = {HalfOf<N>(V(i, j).re, which), HalfOf<N>(V(i, j).im, which)};
  }
  const Mask<H> loh = HalfOf<N>(lo, which), kh = HalfOf<N>(k, which);
  const Mask<H> sweeph = HalfOf<N>(sweep, which);
  const LaneComplex<H> f = ShiftedStart<H>(dh, eh, m, loh, kh, sweeph);
  Sweep<H>(dh, eh, Vh, m, loh, kh, f, sweeph);
  for (int i = 0; i < m; ++i) {
    PutHalf<N>(d[i].re, which, dh[i].re);
    PutHalf<N>(d[i].im, which, dh[i].im);
    PutHalf<N>(e[i].re, which, eh[i].re);
    PutHalf<N>(e[i].im, which, eh[i].im);
    for (int j = 0; j < m; ++j) {
      PutHalf<N>(V(i, j).re, which, Vh(i, j).re);
      PutHalf<N>(V(i, j).im, which, Vh(i, j).im);
    }
  }
}

// The shifted start and the sweep for the lanes of `sweep`. Where those all lie in one
// register of a Twin (two rounds in five on the mix, as lanes finish), only that register's
// lanes are computed.
template <int N>
void SweepRound(LaneComplex<N> d[4], LaneComplex<N> e[4], LaneMatrix<N>& V, int m, Mask<N> lo,
                Mask<N> k, Mask<N> sweep) {
  // Only a Twin has the lo and hi members that SweepHalf reads, so this must be decided at compile
  // time.
  if constexpr (IsTwin<Real<N>>::value) {
    const unsigned bits = LaneBits(sweep);
    // With N = 8, low keeps bits 0 to 3: 00000101 goes to half 0, 00110000 to half 1, and 00010001
    // needs the full width.
    const unsigned low = bits & ((1u << (N / 2)) - 1);
    if (low == bits) return SweepHalf<N>(d, e, V, m, lo, k, sweep, 0);
    if (low == 0) return SweepHalf<N>(d, e, V, m, lo, k, sweep, 1);
  }
  const LaneComplex<N> f = ShiftedStart<N>(d, e, m, lo, k, sweep);
  Sweep<N>(d, e, V, m, lo, k, f, sweep);
}

// The QR loop in lock step: each round settles every unfinished lane, then sweeps them all.
template <int N>
void DiagonaliseBidiagonal(LaneComplex<N> d[4], LaneComplex<N> e[4], LaneMatrix<N>& V, int m,
                           Real<N> A) {
  const Negligible<N> negligible(A);
  QrState<N> state{SplatIndex<N>(m - 1), SplatIndex<N>(0)};
  Mask<N> pending = AllLanes<N>();
  // Ends because every pending lane either sweeps or finishes in each round, and row 0 converges
  // without a sweep: at most 30 x (m - 1) rounds, 90 for m = 4.
  for (;;) {
    Mask<N> lo = SplatIndex<N>(0);
    const Mask<N> sweep = SettleLanes<N>(d, e, m, state, pending, lo, negligible);
    if (!Any(sweep)) break;
    SweepRound<N>(d, e, V, m, lo, state.k, sweep);
    state.passes -= sweep;
    // After its 30th sweep a lane moves to the next row without another split test, as the
    // one-matrix loop does.
    const Mask<N> giveUp = sweep & (state.passes == kMaxPasses);
    state.k += giveUp;
    state.passes = SelectIndex<N>(giveUp, SplatIndex<N>(0), state.passes);
    pending = sweep & (state.k >= 0);
  }
}

// NullVector: the right singular vector of the smallest singular value, normalised, and the
// index of its component of largest magnitude.
template <int N>
void NullVector(LaneMatrix<N>& B, int m, Mask<N>& pivot, LaneComplex<N> v[4]) {
  LaneComplex<N> d[4];
  LaneComplex<N> e[4];
  LaneMatrix<N> V;
  Bidiagonalise(B, m, d, e);
  const Real<N> A = BidiagonalBound<N>(d, e, m);
  AccumulateRightTransforms<N>(B, m, e, V);
  MakeBidiagonalReal<N>(d, e, V, m);
  DiagonaliseBidiagonal<N>(d, e, V, m, A);

  // Magnitudes are compared because the entries of d may be negative; of equal minima the lowest
  // index stays.
  Mask<N> idx = SplatIndex<N>(0);
  for (int i = 1; i < m; ++i)
    idx = SelectIndex<N>(MagnitudeLess<N>(d[i], Pick(d, idx, m), AllLanes<N>()), SplatIndex<N>(i),
                         idx);

  LaneComplex<N> column[4];
  for (int i = 0; i < m; ++i) {
    for (int c = 0; c < m; ++c) column[c] = V(i, c);
    v[i] = Pick(column, idx, m);
  }
  Mask<N> pos = SplatIndex<N>(0);
  LaneComplex<N> ref = Constant<N>(0.0, 0.0);
  for (int i = 0; i < m; ++i) {
    const Mask<N> larger = MagnitudeGreater<N>(v[i], ref, AllLanes<N>());
    ref = Select<N>(larger, v[i], ref);
    pos = SelectIndex<N>(larger, SplatIndex<N>(i), pos);
  }

  // For v = (0.6, -0.8) the pivot is 1 and the result (-0.75, 1). If no magnitude exceeds 0, ref
  // stays 0 and pos 0, and the lane gets the first unit vector instead of a division by 0.
  const Mask<N> unit = MagnitudeBelow<N>(ref, kTiny, AllLanes<N>());
  for (int i = 0; i < m; ++i) {
    const LaneComplex<N> basis = Select<N>(pos == i, Constant<N>(1.0, 0.0), Constant<N>(0.0, 0.0));
    v[i] = Select<N>(unit, basis, v[i] / ref);
  }
  pivot = pos;
}

}  // namespace XF_LANES_ISA
}  // namespace lanes
