#pragma once

// N doubles side by side, one matrix's value in each lane, with the operations the lane
// reduction needs: IEEE arithmetic lane by lane, comparisons giving a mask of all-ones lanes,
// and a per-lane choice in place of every branch. Only the files compiled for one instruction
// set include this (triangular_lanes_avx2.cpp, triangular_lanes_avx512.cpp), and everything
// here lies in a namespace named after that set: no function compiled for AVX-512 can stand in
// for its AVX2 build at link time.

#include <immintrin.h>

#include <cstdint>

#if defined(__AVX512F__)
#define XF_LANES_ISA avx512
#elif defined(__AVX2__)
#define XF_LANES_ISA avx2
#else
#error "the lane kernels are compiled for AVX2 or AVX-512"
#endif

#include "reduction/lanes/lane_twin.h"

namespace lanes {
inline namespace XF_LANES_ISA {

typedef double Real4 __attribute__((vector_size(32)));
// The comparison result type, whose element is long for one compiler and long long for another.
using Mask4 = decltype(Real4() < Real4());

// The widths: one register of 4 (AVX2) or 8 (AVX-512) lanes, or two of them as a Twin.
template <int N>
struct Types;
template <>
struct Types<4> {
  using Real = Real4;
  using Mask = Mask4;
};
#ifdef __AVX512F__
typedef double Real8 __attribute__((vector_size(64)));
using Mask8 = decltype(Real8() < Real8());
template <>
struct Types<8> {
  using Real = Real8;
  using Mask = Mask8;
};
template <>
struct Types<16> {
  using Real = Twin<Real8>;
  using Mask = Twin<Mask8>;
};

#else
template <>
struct Types<8> {
  using Real = Twin<Real4>;
  using Mask = Twin<Mask4>;
};
#endif

// A value per lane; a mask per lane (all ones or all zeros), also used for small indices.
template <int N>
using Real = typename Types<N>::Real;
template <int N>
using Mask = typename Types<N>::Mask;

template <int N>
Real<N> Splat(double x) {
  Real<N> r;
  for (int i = 0; i < N; ++i) r[i] = x;
  return r;
}

template <int N>
Mask<N> SplatIndex(int64_t x) {
  Mask<N> r;
  for (int i = 0; i < N; ++i) r[i] = x;
  return r;
}

template <int N>
Mask<N> AllLanes() {
  return SplatIndex<N>(-1);
}

template <int N>
Mask<N> NoLanes() {
  return SplatIndex<N>(0);
}

// a where m is set, else b: a blend of bits, so NaN payloads and signed zeros pass unchanged.
template <class M, class R>
R Blend(M m, R a, R b) {
  if constexpr (IsTwin<R>::value)
    return {Blend(m.lo, a.lo, b.lo), Blend(m.hi, a.hi, b.hi)};
  else
    return m ? a : b;
}

template <int N>
Real<N> Select(Mask<N> m, Real<N> a, Real<N> b) {
  return Blend(m, a, b);
}

template <int N>
Mask<N> SelectIndex(Mask<N> m, Mask<N> a, Mask<N> b) {
  return Blend(m, a, b);
}

// One bit per lane, lane 0 lowest.
inline unsigned LaneBits(Mask4 m) {
  return unsigned(_mm256_movemask_pd((__m256d)m));
}
#ifdef __AVX512F__
inline unsigned LaneBits(Mask8 m) {
  return unsigned(_mm512_test_epi64_mask((__m512i)m, (__m512i)m));
}
#endif
template <class V>
unsigned LaneBits(const Twin<V>& m) {
  return LaneBits(m.lo) | LaneBits(m.hi) << Twin<V>::kHalf;
}

template <class M>
bool Any(M m) {
  return LaneBits(m) != 0;
}

inline Real4 SquareRoot(Real4 x) {
  return (Real4)_mm256_sqrt_pd((__m256d)x);
}
#ifdef __AVX512F__
inline Real8 SquareRoot(Real8 x) {
  // The zero-masked form: the plain one's undefined pass-through operand trips -Wuninitialized.
  return (Real8)_mm512_maskz_sqrt_pd(0xFF, (__m512d)x);
}
#endif
template <class V>
Twin<V> SquareRoot(const Twin<V>& x) {
  return {SquareRoot(x.lo), SquareRoot(x.hi)};
}

// The lane tests and sign operations below take any Real<N>, R, and give its mask type.
template <class R>
using MaskOf = decltype(R() < R());

// The bits of x as integers, and back.
template <class R>
MaskOf<R> BitsOf(R x) {
  if constexpr (IsTwin<R>::value)
    return {BitsOf(x.lo), BitsOf(x.hi)};
  else
    return (MaskOf<R>)x;
}
template <class R>
R FromBits(MaskOf<R> m) {
  if constexpr (IsTwin<R>::value)
    return {FromBits<decltype(R::lo)>(m.lo), FromBits<decltype(R::hi)>(m.hi)};
  else
    return (R)m;
}

template <class R>
MaskOf<R> SignBits() {
  return MaskOf<R>() + INT64_MIN;
}

template <class R>
R Fabs(R x) {
  return FromBits<R>(BitsOf(x) & ~SignBits<R>());
}

template <class R>
R CopySign(R magnitude, R sign) {
  return FromBits<R>((BitsOf(magnitude) & ~SignBits<R>()) | (BitsOf(sign) & SignBits<R>()));
}

template <class R>
MaskOf<R> SignBit(R x) {
  return BitsOf(x) < 0;
}

template <class R>
MaskOf<R> IsNaN(R x) {
  return x != x;
}

template <class R>
MaskOf<R> IsInf(R x) {
  return Fabs(x) == __builtin_inf();
}

template <class R>
MaskOf<R> IsFinite(R x) {
  return Fabs(x) <= __DBL_MAX__;
}

// The engine's threshold tests (complex/magnitude_tests.h), lane by lane.
template <class R>
MaskOf<R> IsBelow(R magnitude, R threshold) {
  return ~(magnitude >= threshold);
}
template <class R>
MaskOf<R> IsAbove(R magnitude, R threshold) {
  return magnitude > threshold;
}
template <class R>
MaskOf<R> EqualOrNaN(R a, R b) {
  return (a == b) | IsNaN(a) | IsNaN(b);
}

// f(lane) in the lanes of `active`, `rest` elsewhere: for the library calls that stay one
// value at a time, made only where the one-matrix code makes them.
template <int N, class F>
Real<N> PerLane(Mask<N> active, Real<N> rest, F f) {
  unsigned bits = LaneBits(active);
  while (bits != 0) {
    const int i = __builtin_ctz(bits);
    rest[i] = f(i);
    bits &= bits - 1;
  }
  return rest;
}

}  // namespace XF_LANES_ISA
}  // namespace lanes
