// NullVector: the unitary decomposition.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "complex/matrix3_embedding.h"
#include "engine/hard_matrices.h"
#include "reduction/null_vector.h"
#include "reduction/null_vector_as_written.h"
#include "reduction/testing.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kEps = std::ldexp(1.0, -52);

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBits(const Complex& a, const Complex& b) {
  return SameBits(a.re, b.re) && SameBits(a.im, b.im);
}

ComplexMatrix4 Block(int m, std::initializer_list<Complex> values) {
  ComplexMatrix4 B;
  B.SetIdentity(0);
  int i = 0;
  for (const Complex& z : values) {
    B(i / m, i % m) = z;
    ++i;
  }
  return B;
}

struct NullResult {
  int pivot = -1;
  Complex v[4];
};

NullResult Null(ComplexMatrix4 B, int m) {
  NullResult r;
  for (Complex& z : r.v) z = Complex(77, 77);  // v(m..3) must stay untouched
  NullVector(B, m, r.pivot, r.v);
  return r;
}

void ExpectUnit(const NullResult& r, int m, int pos) {
  EXPECT_EQ(r.pivot, pos);
  for (int i = 0; i < m; ++i) {
    EXPECT_EQ(r.v[i].re, i == pos ? 1.0 : 0.0) << i;
    EXPECT_EQ(r.v[i].im, 0.0) << i;
  }
  for (int i = m; i < 4; ++i) EXPECT_TRUE(SameBits(r.v[i], Complex(77, 77)));
}

// |B v| in the 2-norm, for the block as passed in.
double Residual(const ComplexMatrix4& B, int m, const Complex v[4]) {
  double sum = 0;
  for (int r = 0; r < m; ++r) {
    Complex s;
    for (int c = 0; c < m; ++c) s += B(r, c) * v[c];
    sum += s.re * s.re + s.im * s.im;
  }
  return std::sqrt(sum);
}

double FrobeniusNorm(const ComplexMatrix4& B, int m) {
  double sum = 0;
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < m; ++c) sum += B(r, c).re * B(r, c).re + B(r, c).im * B(r, c).im;
  return std::sqrt(sum);
}

Complex Conj(const Complex& z) {
  return Complex(z.re, -z.im);
}

// max |V^H V - I| over the m x m corner.
double UnitarityError(const ComplexMatrix4& V, int m) {
  double worst = 0;
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      Complex s;
      for (int k = 0; k < m; ++k) s += Conj(V(k, i)) * V(k, j);
      worst = std::max(worst, Abs(s - Complex(i == j ? 1 : 0, 0)));
    }
  }
  return worst;
}

TEST(ComplexHypot, StatedValues) {
  EXPECT_TRUE(SameBits(ComplexHypot(Complex(3, 0), Complex(4, 0)), Complex(5, 0)));
  EXPECT_EQ(ComplexHypot(Complex(-3, 0), Complex(4, 0)).re, 5);
  EXPECT_EQ(ComplexHypot(Complex(-3, 0), Complex(4, 0)).im, 0);
  // The isotropic case: 1 + i*i = 0.
  const Complex iso = ComplexHypot(Complex(1, 0), Complex(0, 1));
  EXPECT_EQ(iso.re, 0);
  EXPECT_EQ(iso.im, 0);
  // The principal root, not the argument: (-2 - i)^2 = 3 + 4i, whose root is 2 + i.
  EXPECT_TRUE(SameBits(ComplexHypot(Complex(-2, -1), Complex(0, 0)), Complex(2, 1)));
  // The sum's grouping: re = (ar ar - ai ai) + (br br - bi bi), im = 2 ar ai + 2 br bi.
  const Complex a(0.3, 0.7), b(-1.1, 0.2);
  const double re = (a.re * a.re - a.im * a.im) + (b.re * b.re - b.im * b.im);
  const double im = (2 * a.re) * a.im + (2 * b.re) * b.im;
  EXPECT_TRUE(SameBits(ComplexHypot(a, b), Sqrt(Complex(re, im))));
  // No scaling against overflow.
  EXPECT_TRUE(std::isinf(ComplexHypot(Complex(1e200, 0), Complex(0, 0)).re));
}

// The real root taken without Sqrt must be Sqrt's own answer for the same sum, bit for bit:
// for real operands (both imaginary parts zero) and for complex ones whose sum is real, with
// zeros of both signs, squares that overflow or underflow, infinities and NaN of both signs.
TEST(ComplexHypot, RealRootShortcutIsTheGeneralRoot) {
  const double parts[] = {0.0,   -0.0,   1.0,   -3.0, 0.5,   1e-170, -1e-200, 5e-324,
                          1e154, -1e160, 1e300, kInf, -kInf, kNaN,   -kNaN};
  int realSums = 0;
  for (double ar : parts) {
    for (double ai : parts) {
      for (double br : parts) {
        for (double bi : parts) {
          const Complex a(ar, ai), b(br, bi);
          const double re = (ar * ar - ai * ai) + (br * br - bi * bi);
          const double im = (2 * ar) * ai + (2 * br) * bi;
          const Complex general = Sqrt(Complex(re, im));
          EXPECT_TRUE(SameBits(ComplexHypot(a, b), general))
              << ar << " " << ai << " " << br << " " << bi;
          if (im == 0.0 && std::isfinite(re)) ++realSums;
        }
      }
    }
  }
  EXPECT_GT(realSums, 1000);  // the shortcut's own inputs were among them
}

TEST(AlignSign, StatedValues) {
  EXPECT_TRUE(SameBits(AlignSign(Complex(1, 0), Complex(-1, 0)), Complex(-1, -0.0)));
  EXPECT_TRUE(SameBits(AlignSign(Complex(0, 1), Complex(1, 0)), Complex(0, 1)));  // product 0
  EXPECT_TRUE(SameBits(AlignSign(Complex(1, 1), Complex(-1, 0.5)), Complex(-1, -1)));
  EXPECT_TRUE(SameBits(AlignSign(Complex(2, 3), Complex(1, 1)), Complex(2, 3)));
  // A NaN product selects -a.
  EXPECT_TRUE(SameBits(AlignSign(Complex(1, 2), Complex(kNaN, 0)), Complex(-1, -2)));
  // inf * 0 is NaN too.
  EXPECT_TRUE(SameBits(AlignSign(Complex(kInf, 0), Complex(0, 1)), Complex(-kInf, -0.0)));
}

TEST(NullVector, ZeroBlockGivesFirstUnitVector) {
  for (int m = 2; m <= 4; ++m) {
    ComplexMatrix4 B;
    B.SetIdentity(0);
    ExpectUnit(Null(B, m), m, 0);
    Complex d[4];
    ComplexMatrix4 V;
    ComplexSvd(B, m, d, V);
    for (int i = 0; i < m; ++i) EXPECT_EQ(Abs(d[i]), 0.0);
    EXPECT_EQ(UnitarityError(V, m), 0.0);
  }
}

TEST(NullVector, DiagonalBlocksWithTheZeroInEachPosition) {
  ExpectUnit(Null(Block(3, {0, 0, 0, 0, 1, 0, 0, 0, 2}), 3), 3, 0);
  ExpectUnit(Null(Block(3, {1, 0, 0, 0, 0, 0, 0, 0, 2}), 3), 3, 1);
  ExpectUnit(Null(Block(3, {1, 0, 0, 0, 2, 0, 0, 0, 0}), 3), 3, 2);
  ExpectUnit(Null(Block(4, {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}), 4), 4, 3);
}

TEST(NullVector, AllOnesBlock) {
  const NullResult r = Null(Block(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}), 3);
  EXPECT_EQ(r.pivot, 1);      // two components of equal largest magnitude: the lower index
  EXPECT_EQ(r.v[0].re, 0.0);  // may be a negative zero
  EXPECT_EQ(r.v[1].re, 1.0);
  EXPECT_EQ(r.v[2].re, -1.0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.v[i].im, 0.0);
}

TEST(NullVector, RankOneRows) {
  const NullResult r = Null(Block(3, {1, 2, 3, 2, 4, 6, 1, 0, 1}), 3);
  EXPECT_EQ(r.pivot, 2);
  EXPECT_TRUE(SameBits(r.v[2].re, 1.0));
  const double ulp = std::ldexp(1.0, -52);
  EXPECT_NEAR(r.v[0].re, -1, 4 * ulp);
  EXPECT_NEAR(r.v[1].re, -1, 4 * ulp);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.v[i].im, 0.0);
}

TEST(NullVector, FullRankBlocks) {
  ExpectUnit(Null(Block(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), 3), 3, 0);
  ExpectUnit(Null(Block(2, {2, 0, 0, 3}), 2), 2, 0);
}

TEST(NullVector, NilpotentJordanBlock) {
  ExpectUnit(Null(Block(3, {0, 1, 0, 0, 0, 1, 0, 0, 0}), 3), 3, 0);
}

TEST(NullVector, DiagonalEntriesKeepTheReflectionSign) {
  ComplexMatrix4 B = Block(3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  Complex d[4];
  ComplexMatrix4 V;
  ComplexSvd(B, 3, d, V);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d[i].re, -1.0) << i;
    EXPECT_EQ(d[i].im, 0.0) << i;
  }
}

TEST(NullVector, IsotropicBlock) {
  // [[-i s, -s], [s, -i s]]: both columns have x.x = 0, which no complex-orthogonal
  // transform reduces. Its null vector is (1, +-i) up to scale.
  for (const double s : {1.0, 0.7, 1e-3, 250.0}) {
    const ComplexMatrix4 B =
        Block(2, {Complex(0, -s), Complex(-s, 0), Complex(s, 0), Complex(0, -s)});
    const NullResult r = Null(B, 2);
    EXPECT_LE(Residual(B, 2, r.v), 4e-16 * FrobeniusNorm(B, 2)) << s;
    EXPECT_EQ(r.v[r.pivot].re, 1.0);
    const Complex other = r.v[1 - r.pivot];
    EXPECT_NEAR(Abs(other), 1, 1e-15);
    EXPECT_NEAR(other.re, 0, 1e-15);
    ComplexMatrix4 W = B;
    Complex d[4];
    ComplexMatrix4 V;
    ComplexSvd(W, 2, d, V);
    EXPECT_LE(UnitarityError(V, 2), 2e-15);
    EXPECT_NEAR(std::min(Abs(d[0]), Abs(d[1])), 0, 1e-15 * s);
    EXPECT_NEAR(std::max(Abs(d[0]), Abs(d[1])), 2 * s, 1e-14 * s);
  }
}

// The trailing 4x4 of an axis rotation minus its complex eigenvalue: the case the unitary
// decomposition is for. Built bilinear, the residual here is of the order of the block itself.
TEST(NullVector, AxisRotationBlocksMinusTheirComplexEigenvalue) {
  for (int axis = 0; axis < 3; ++axis) {
    for (const double degrees : {10.0, 30.0, 90.0, 150.0, 179.0, -45.0}) {
      const Matrix3 rot = hard::WithTranslation(hard::AxisRotation(axis, degrees), 1, -2, 3);
      ComplexMatrix4 T;
      FromMatrix3(T, rot);
      // The exact eigenvalues of the float matrix: c +- i s, with c, s the float entries.
      const int i = (axis + 1) % 3;
      const int j = (axis + 2) % 3;
      for (const double sign : {1.0, -1.0}) {
        const Complex lambda(rot.m[i][i], sign * rot.m[i][j]);
        ComplexMatrix4 B = T;
        for (int k = 0; k < 4; ++k) B(k, k) = B(k, k) - lambda;
        const NullResult r = Null(B, 4);
        // Backward stable: a small multiple of n eps |B| (observed up to 13 eps |B|).
        EXPECT_LE(Residual(B, 4, r.v), 64 * kEps * FrobeniusNorm(B, 4))
            << "axis " << axis << " degrees " << degrees;
        ComplexMatrix4 W = B;
        Complex d[4];
        ComplexMatrix4 V;
        ComplexSvd(W, 4, d, V);
        EXPECT_LE(UnitarityError(V, 4), 2e-15) << "axis " << axis << " degrees " << degrees;
        // About z the bilinear method misses by far: the isotropic columns defeat the
        // bilinear reflections (the defect the unitary form is for; about x and y it depends on the
        // angle, e.g. 30 degrees about x happens to come out right).
        if (axis != 2) continue;
        ComplexMatrix4 Bw = B;
        NullResult w;
        Complex dw[4];
        as_written::NullVector(Bw, 4, w.pivot, w.v, dw);
        EXPECT_GT(Residual(B, 4, w.v), 1e-3 * FrobeniusNorm(B, 4))
            << "axis " << axis << " degrees " << degrees;
      }
    }
  }
}

std::mt19937_64& Rng() {
  static std::mt19937_64 rng(20240611);
  return rng;
}
double Uniform() {
  return std::uniform_real_distribution<double>(-1.0, 1.0)(Rng());
}

ComplexMatrix4 RandomComplexBlock(int m) {
  ComplexMatrix4 B;
  B.SetIdentity(0);
  for (int r = 0; r < m; ++r) {
    for (int c = 0; c < m; ++c) {
      const double re = Uniform();
      const double im = Uniform();
      B(r, c) = Complex(re, im);
    }
  }
  return B;
}

// The accuracy of B V = U diag(d). Rounding alone gives a few eps |B|. On top of it, the
// sweep's second-rotation guard keeps the previous c and s when the new rotation would be
// built from z with |z| <= 1e-12 (the Golub-Reinsch original tests z != 0), so near a zero
// singular value the bidiagonal can keep an error of the order of that absolute 1e-12
// (observed: up to 2e-12 over 2e4 singular blocks of norm 1 to 4; with the guard at 0
// the same blocks stay below 3e-15).
double SvdTolerance(double norm) {
  return 1e-14 * norm + 1e-11;
}

// Over random complex blocks: V is unitary, d is exactly real, and each column of V is
// mapped to the length |d(i)| (B V = U diag(d) with U unitary). For a block made singular
// on purpose, the returned vector is a null vector to SvdTolerance.
TEST(NullVector, UnitaryOnRandomComplexBlocks) {
  for (int trial = 0; trial < 300; ++trial) {
    const int m = 2 + trial % 3;
    const ComplexMatrix4 B = RandomComplexBlock(m);
    ComplexMatrix4 W = B;
    Complex d[4];
    ComplexMatrix4 V;
    ComplexSvd(W, m, d, V);
    EXPECT_LE(UnitarityError(V, m), 2e-15) << trial;
    for (int i = 0; i < m; ++i) {
      EXPECT_EQ(d[i].im, 0.0) << trial;
      Complex column[4];
      for (int k = 0; k < m; ++k) column[k] = V(k, i);
      EXPECT_NEAR(Residual(B, m, column), std::fabs(d[i].re), SvdTolerance(FrobeniusNorm(B, m)));
    }

    // Singular: B' = B (I - u u^H / u^H u) has B' u = 0.
    Complex u[4];
    double uu = 0;
    for (int k = 0; k < m; ++k) {
      const double re = Uniform();
      const double im = Uniform();
      u[k] = Complex(re, im);
      uu += re * re + im * im;
    }
    ComplexMatrix4 S = B;
    for (int r = 0; r < m; ++r) {
      Complex bu;
      for (int k = 0; k < m; ++k) bu += B(r, k) * u[k];
      for (int c = 0; c < m; ++c) S(r, c) = B(r, c) - bu * Conj(u[c]) * (1.0 / uu);
    }
    const NullResult r = Null(S, m);
    EXPECT_LE(Residual(S, m, r.v), SvdTolerance(FrobeniusNorm(S, m))) << trial;
    EXPECT_EQ(r.v[r.pivot].re, 1.0);
    EXPECT_NEAR(r.v[r.pivot].im, 0, 1e-16);
    for (int k = 0; k < m; ++k) EXPECT_LE(Abs(r.v[k]), 1.0 + 1e-15);
  }
}

bool Finite(const ComplexMatrix4& B, int m) {
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < m; ++c)
      if (!std::isfinite(B(r, c).re) || !std::isfinite(B(r, c).im)) return false;
  return true;
}

// Every block whose entries all have imaginary part 0 keeps the bilinear method's result bit for
// bit. (With infinite entries the work storage grows imaginary parts of +-inf, which the unitary
// form does conjugate, so there only v and the pivot are compared; both are NaN-driven there.)
TEST(NullVector, RealBlocksKeepThePartsResultBitForBit) {
  auto check = [](const ComplexMatrix4& B, int m, const char* what, int trial) {
    const bool finite = Finite(B, m);
    ComplexMatrix4 b1 = B, b2 = B;
    NullResult unitary;
    NullVector(b1, m, unitary.pivot, unitary.v);
    NullResult written;
    Complex d[4];
    as_written::NullVector(b2, m, written.pivot, written.v, d);
    EXPECT_EQ(unitary.pivot, written.pivot) << what << " " << trial;
    for (int i = 0; i < m; ++i)
      EXPECT_TRUE(SameBits(unitary.v[i], written.v[i])) << what << " " << trial << " v" << i;
    if (!finite) return;
    for (int i = 0; i < 16; ++i)
      EXPECT_TRUE(SameBits(b1.e[i], b2.e[i])) << what << " " << trial << " B" << i;
    ComplexMatrix4 b3 = B, V;
    Complex dm[4];
    ComplexSvd(b3, m, dm, V);
    for (int i = 0; i < m; ++i) EXPECT_TRUE(SameBits(dm[i], d[i])) << what << " " << trial;
  };
  // Random real blocks, integer blocks (exact ties and cancellations), rank-deficient ones.
  std::uniform_int_distribution<int> small(-2, 2);
  for (int trial = 0; trial < 3000; ++trial) {
    const int m = 2 + trial % 3;
    ComplexMatrix4 B;
    B.SetIdentity(0);
    for (int r = 0; r < m; ++r) {
      for (int c = 0; c < m; ++c) {
        const double x = trial % 2 ? Uniform() : static_cast<double>(small(Rng()));
        B(r, c) = Complex(x, 0.0);
      }
    }
    if (trial % 5 == 0)
      for (int c = 0; c < m; ++c) B(m - 1, c) = B(0, c) * 2.0;
    check(B, m, "random", trial);
  }
  // T - lambda I for matrices with real eigenvalues, the blocks the reduction hands over.
  hard::RandomAffine gen(3);
  for (int trial = 0; trial < 600; ++trial) {
    Matrix3 m = gen.Next();
    if (trial % 6 != 4) continue;  // shear x scale: lower triangular, real eigenvalues
    ComplexMatrix4 T;
    FromMatrix3(T, m);
    for (int e = 0; e < 3; ++e) {
      ComplexMatrix4 B = T;
      for (int k = 0; k < 4; ++k) B(k, k) = B(k, k) - Complex(m.m[e][e], 0);
      check(B, 4, "affine", trial);
    }
  }
  for (const hard::Case& c : hard::Table()) {
    ComplexMatrix4 T;
    FromMatrix3(T, c.m);
    for (int size = 2; size <= 4; ++size) {
      ComplexMatrix4 B = T;
      for (int k = 0; k < 4; ++k) B(k, k) = B(k, k) - Complex(1, 0);
      check(B, size, c.name.c_str(), size);
    }
  }
}

// The 30-pass limit. With every entry below the absolute 1e-12 of the sweep's guard, the
// second rotation keeps stale c and s and the iteration for k = 1 does not converge in 30
// passes (found with an instrumented copy): the result is accepted silently and differs
// from that of the same block at unit scale. It is still the bilinear method's, bit for bit.
TEST(NullVector, PassLimitIsAcceptedSilently) {
  const ComplexMatrix4 unit = Block(2, {1, 2, 3, 4});
  const ComplexMatrix4 tiny = Block(2, {1e-12, 2e-12, 3e-12, 4e-12});
  const NullResult a = Null(unit, 2);
  const NullResult b = Null(tiny, 2);
  EXPECT_EQ(a.pivot, 0);
  EXPECT_EQ(b.pivot, 0);
  EXPECT_NEAR(a.v[1].re, -0.704719, 1e-6);
  EXPECT_NEAR(b.v[1].re, -0.518404, 1e-6);
  ComplexMatrix4 w = tiny;
  NullResult written;
  Complex d[4];
  as_written::NullVector(w, 2, written.pivot, written.v, d);
  EXPECT_EQ(written.pivot, b.pivot);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(SameBits(written.v[i], b.v[i]));
}

TEST(NullVector, NaNAndInfinityRunThrough) {
  const Complex values[] = {Complex(kNaN, 0), Complex(0, kNaN), Complex(kInf, 0),
                            Complex(-kInf, kInf), Complex(kNaN, kNaN)};
  for (int m = 2; m <= 4; ++m) {
    for (const Complex& bad : values) {
      for (int at = 0; at < m * m; ++at) {
        ComplexMatrix4 B = RandomComplexBlock(m);
        B(at / m, at % m) = bad;
        const NullResult r = Null(B, m);
        EXPECT_GE(r.pivot, 0);
        EXPECT_LT(r.pivot, m);
      }
      ComplexMatrix4 all;
      for (Complex& z : all.e) z = bad;
      const NullResult r = Null(all, m);
      EXPECT_GE(r.pivot, 0);
      EXPECT_LT(r.pivot, m);
    }
  }
}

}  // namespace
