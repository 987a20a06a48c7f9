// Complex and ComplexMatrix4.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "complex/complex.h"
#include "complex/complex_matrix4.h"
#include "complex/matrix3_embedding.h"
#include "engine/hard_matrices.h"

namespace {

const double kPi = 3.141592653589793;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectBits(const Complex& z, double re, double im) {
  EXPECT_TRUE(SameBits(z.re, re)) << z.re << " vs " << re;
  EXPECT_TRUE(SameBits(z.im, im)) << z.im << " vs " << im;
}

ComplexMatrix4 Numbered(double offset) {
  ComplexMatrix4 m;
  for (int i = 0; i < 16; ++i) m.e[i] = Complex(i + offset, 0.5 * i - offset);
  return m;
}

// The textbook product, written out independently.
ComplexMatrix4 Product(const ComplexMatrix4& a, const ComplexMatrix4& b) {
  ComplexMatrix4 out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double re[4], im[4];
      for (int k = 0; k < 4; ++k) {
        re[k] = a(i, k).re * b(k, j).re - a(i, k).im * b(k, j).im;
        im[k] = a(i, k).re * b(k, j).im + a(i, k).im * b(k, j).re;
      }
      out(i, j) = Complex(((re[0] + re[1]) + re[2]) + re[3], ((im[0] + im[1]) + im[2]) + im[3]);
    }
  }
  return out;
}

void ExpectSameMatrix(const ComplexMatrix4& a, const ComplexMatrix4& b) {
  for (int i = 0; i < 16; ++i) ExpectBits(a.e[i], b.e[i].re, b.e[i].im);
}

TEST(Complex, DefaultIsZero) {
  ExpectBits(Complex(), 0.0, 0.0);
}

TEST(Complex, TextbookProduct) {
  ExpectBits(Complex(1, 2) * Complex(3, 4), -5, 10);
  ExpectBits(Complex(1, 2) * 3.0, 3, 6);
  ExpectBits(0.5 * Complex(1, 2), 0.5, 1);
  // The textbook form keeps signed zeros and NaN as the plain formula does:
  // (-1 + 0i)(0 + 0i) = (-0 - 0) + (-0 + 0)i = -0 + 0i.
  ExpectBits(Complex(-1, 0) * Complex(0, 0), -0.0, 0.0);
  // inf * 0 in one partial product makes both parts NaN here; no special cases.
  const Complex p = Complex(kInf, 0) * Complex(0, 1);
  EXPECT_TRUE(std::isnan(p.re));
  EXPECT_TRUE(SameBits(p.im, kInf));
  Complex c(1, 2);
  c *= Complex(3, 4);
  ExpectBits(c, -5, 10);
  c += Complex(1, 1);
  ExpectBits(c, -4, 11);
  c -= Complex(1, 1);
  ExpectBits(c, -5, 10);
  ExpectBits(-c, 5, -10);
}

TEST(Complex, DivisionByZeroOrNaNGivesNaNInBothParts) {
  struct {
    Complex a, b;
  } cases[] = {
      {{1, 1}, {0, 0}},    {{1, 1}, {-0.0, 0}}, {{1, 1}, {0, -0.0}}, {{0, 0}, {0, 0}},
      {{1, 1}, {kNaN, 0}}, {{1, 1}, {0, kNaN}}, {{1, 1}, {1, kNaN}}, {{kInf, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    const Complex q = c.a / c.b;
    EXPECT_TRUE(std::isnan(q.re) && std::isnan(q.im)) << c.b.re << " " << c.b.im;
  }
  Complex q(1, 1);
  q /= Complex(0, 0);
  EXPECT_TRUE(std::isnan(q.re) && std::isnan(q.im));
}

TEST(Complex, SmithDivision) {
  // |re| >= |im| of the divisor, the first branch: (5 + 10i)/(4 + 3i) = 2 + i, exactly.
  ExpectBits(Complex(5, 10) / Complex(4, 3), 2, 1);
  // |re| < |im|, the second branch: (-5 + 10i)/(3 + 4i) = 1 + 2i, exactly.
  ExpectBits(Complex(-5, 10) / Complex(3, 4), 1, 2);
  // A tie takes the first branch: r = 1, den = 2; (2 + 0i)/(1 + i) = 1 - i.
  ExpectBits(Complex(2, 0) / Complex(1, 1), 1, -1);
  // Real divisor: plain division of both parts.
  ExpectBits(Complex(3, -6) / Complex(3, 0), 1, -2);
  // No overflow where the naive |b|^2 would overflow.
  ExpectBits(Complex(1e300, 1e300) / Complex(1e300, 1e300), 1, 0);
  const Complex q = Complex(1e-300, 2e-300) / Complex(1e-300, 0);
  EXPECT_DOUBLE_EQ(q.re, 1);
  EXPECT_DOUBLE_EQ(q.im, 2);
  // The exact Smith formula, second branch, rounding included.
  const Complex a(0.1, 0.7), b(0.3, -0.9);
  const double r = b.re / b.im, den = b.re * r + b.im;
  ExpectBits(a / b, (a.re * r + a.im) / den, (a.im * r - a.re) / den);
  // An infinite divisor is not a zero divisor; the result is finite or NaN, no trap.
  const Complex small = Complex(1, 1) / Complex(kInf, 0);
  EXPECT_EQ(small.re, 0.0);
}

// Smith's formula written out, for a divisor that is neither zero nor NaN. twoNaNs says
// whether a NaN met a NaN in one operation, where the NaN kept is the compiler's choice.
Complex SmithByFormula(const Complex& a, const Complex& b, bool& twoNaNs) {
  twoNaNs = false;
  auto sum = [&twoNaNs](double x, double y, double sign) {
    twoNaNs = twoNaNs || (std::isnan(x) && std::isnan(y));
    return sign > 0 ? x + y : x - y;
  };
  auto quotient = [&twoNaNs](double x, double y) {
    twoNaNs = twoNaNs || (std::isnan(x) && std::isnan(y));
    return x / y;
  };
  if (std::fabs(b.re) >= std::fabs(b.im)) {
    const double r = b.im / b.re;
    const double den = sum(b.re, b.im * r, 1);
    return {quotient(sum(a.re, a.im * r, 1), den), quotient(sum(a.im, a.re * r, -1), den)};
  }
  const double r = b.re / b.im;
  const double den = sum(b.re * r, b.im, 1);
  return {quotient(sum(a.re * r, a.im, 1), den), quotient(sum(a.im * r, a.re, -1), den)};
}

// A divisor with a zero smaller part skips the ratio; every quotient must still be the
// formula's, bit for bit: zeros of both signs in either place, infinities, NaN of both
// signs, subnormal and huge parts.
TEST(Complex, SmithDivisionWithAZeroPartIsTheFormula) {
  const double parts[] = {0.0,    -0.0, 1.0,   -2.5, 3.0,   1e-310, -5e-324, 1e300,
                          -1e308, kInf, -kInf, kNaN, -kNaN, 0.1,    -7.0};
  int zeroSmallerPart = 0;
  for (double ar : parts) {
    for (double ai : parts) {
      for (double br : parts) {
        for (double bi : parts) {
          const Complex a(ar, ai), b(br, bi);
          if ((br == 0.0 && bi == 0.0) || std::isnan(br) || std::isnan(bi)) continue;
          bool twoNaNs = false;
          const Complex expected = SmithByFormula(a, b, twoNaNs);
          const Complex q = a / b;
          if (twoNaNs) {
            EXPECT_EQ(std::isnan(q.re), std::isnan(expected.re));
            EXPECT_EQ(std::isnan(q.im), std::isnan(expected.im));
          } else {
            EXPECT_TRUE(SameBits(q.re, expected.re) && SameBits(q.im, expected.im))
                << "(" << ar << ", " << ai << ") / (" << br << ", " << bi << ")";
          }
          if (br == 0.0 || bi == 0.0) ++zeroSmallerPart;
        }
      }
    }
  }
  EXPECT_GT(zeroSmallerPart, 5000);
}

TEST(Complex, MagnitudeHasHypotQuality) {
  EXPECT_EQ(Abs(Complex(3, 4)), 5);
  EXPECT_EQ(Abs(Complex(-3, -4)), 5);
  EXPECT_DOUBLE_EQ(Abs(Complex(3e200, 4e200)), 5e200);
  EXPECT_DOUBLE_EQ(Abs(Complex(3e-200, 4e-200)), 5e-200);
  EXPECT_TRUE(std::isnan(Abs(Complex(kNaN, 1))));
}

TEST(Complex, PrincipalLogarithm) {
  ExpectBits(Log(Complex(1, 0)), 0, 0);
  ExpectBits(Log(Complex(-1, 0)), 0, kPi);  // argument pi, the upper end of (-pi, pi]
  ExpectBits(Log(Complex(0, 2)), std::log(2.0), kPi / 2);
  const Complex l = Log(Complex(-1, -1));
  EXPECT_DOUBLE_EQ(l.re, 0.5 * std::log(2.0));
  EXPECT_DOUBLE_EQ(l.im, -0.75 * kPi);
  EXPECT_EQ(Log(Complex(0, 0)).re, -kInf);
}

TEST(Complex, Exponential) {
  ExpectBits(Exp(Complex(0, 0)), 1, 0);
  ExpectBits(Exp(Complex(1, 0)), std::exp(1.0), 0);
  const Complex e = Exp(Complex(std::log(2.0), kPi / 2));
  EXPECT_NEAR(e.re, 0, 1e-15);
  EXPECT_DOUBLE_EQ(e.im, 2);
  for (const Complex z : {Complex(0.3, -2.5), Complex(-4, 3), Complex(2, 0.1)}) {
    const Complex back = Exp(Log(z));
    EXPECT_NEAR(back.re, z.re, 1e-14);
    EXPECT_NEAR(back.im, z.im, 1e-14);
  }
}

TEST(Complex, PrincipalSquareRoot) {
  ExpectBits(Sqrt(Complex(4, 0)), 2, 0);
  ExpectBits(Sqrt(Complex(2, 0)), std::sqrt(2.0), 0);  // real input: the real root exactly
  ExpectBits(Sqrt(Complex(4, -0.0)), 2, -0.0);
  ExpectBits(Sqrt(Complex(0, 0)), 0, 0);
  ExpectBits(Sqrt(Complex(0, -0.0)), 0, -0.0);
  ExpectBits(Sqrt(Complex(-4, 0)), 0, 2);
  ExpectBits(Sqrt(Complex(-4, -0.0)), 0, -2);  // below the cut, as C99 csqrt
  ExpectBits(Sqrt(Complex(0, 2)), 1, 1);
  ExpectBits(Sqrt(Complex(0, -2)), 1, -1);
  ExpectBits(Sqrt(Complex(3, 4)), 2, 1);
  ExpectBits(Sqrt(Complex(-3, 4)), 1, 2);
  ExpectBits(Sqrt(Complex(-3, -4)), 1, -2);
  ExpectBits(Sqrt(Complex(3, -4)), 2, -1);
  // Scaled ranges: no overflow, no loss in the subnormal range.
  const Complex big = Sqrt(Complex(3e307, 4e307));
  EXPECT_DOUBLE_EQ(big.re, 2 * std::sqrt(1e307));
  EXPECT_DOUBLE_EQ(big.im, std::sqrt(1e307));
  const Complex tiny = Sqrt(Complex(3e-320, 4e-320));
  EXPECT_NEAR(tiny.re / std::sqrt(1e-320), 2, 1e-3);  // the inputs are subnormal
  EXPECT_NEAR(tiny.im / std::sqrt(1e-320), 1, 1e-3);
  // Squares back, and lands in the right half-plane.
  for (const Complex z :
       {Complex(0.3, -2.5), Complex(-4, 3), Complex(-1e-3, -7), Complex(5, 1e-9)}) {
    const Complex r = Sqrt(z);
    EXPECT_GE(r.re, 0);
    const Complex sq = r * r;
    EXPECT_NEAR(sq.re, z.re, 1e-14 * Abs(z));
    EXPECT_NEAR(sq.im, z.im, 1e-14 * Abs(z));
  }
  // Non-finite input: no trap; NaN propagates, infinities follow C99.
  const Complex n = Sqrt(Complex(kNaN, 1));
  EXPECT_TRUE(std::isnan(n.re) && std::isnan(n.im));
  ExpectBits(Sqrt(Complex(1, kInf)), kInf, kInf);
  ExpectBits(Sqrt(Complex(kInf, 1)), kInf, 0);
  ExpectBits(Sqrt(Complex(-kInf, 1)), 0, kInf);
}

TEST(ComplexMatrix4, DefaultIsIdentity) {
  ComplexMatrix4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) ExpectBits(m(r, c), r == c ? 1 : 0, 0);
  static_assert(sizeof(ComplexMatrix4) == 16 * sizeof(Complex));
  EXPECT_EQ(&m(2, 3), &m.e[11]);
  EXPECT_EQ(&m(1, 1), &m.e[5]);
}

TEST(ComplexMatrix4, SetIdentity) {
  ComplexMatrix4 m = Numbered(1);
  m.SetIdentity(0);
  for (const Complex& z : m.e) ExpectBits(z, 0, 0);
  m = Numbered(1);
  m.SetIdentity(5);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) ExpectBits(m(r, c), r == c ? 1 : 0, 0);
  // The reduction's work matrices start from the inline zeros: what SetIdentity (0) gives.
  const ComplexMatrix4 zeros{ComplexMatrix4::Zeros{}};
  for (const Complex& z : zeros.e) ExpectBits(z, 0, 0);
}

TEST(ComplexMatrix4, IdentityEmbedsAndReadsBackBitForBit) {
  const Matrix3 id(1);
  ComplexMatrix4 m = Numbered(3);
  FromMatrix3(m, id);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) ExpectBits(m(r, c), r == c ? 1 : 0, 0);
  Matrix3 back = hard::Make({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  back.flags = 0x12345678u;
  ToMatrix3(m, back);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(back.m[r][c], id.m[r][c]);
  EXPECT_EQ(back.flags, 0x12345678u);
}

TEST(ComplexMatrix4, EmbeddingTransposesTheLinearPart) {
  Matrix3 a = hard::Make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  a.flags = 0xffffffffu;  // ignored
  ComplexMatrix4 m;
  FromMatrix3(m, a);
  const double rows[4][4] = {{1, 4, 7, 10}, {2, 5, 8, 11}, {3, 6, 9, 12}, {0, 0, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) ExpectBits(m(r, c), rows[r][c], 0);
  // Floats widen exactly.
  const Matrix3 f = hard::Make({0.1f, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1e-40f});
  FromMatrix3(m, f);
  EXPECT_TRUE(SameBits(m(0, 0).re, static_cast<double>(0.1f)));
  EXPECT_TRUE(SameBits(m(2, 3).re, static_cast<double>(1e-40f)));
}

TEST(ComplexMatrix4, ReadBackDropsImaginaryPartsAndRowThree) {
  ComplexMatrix4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m(r, c) = Complex(10 * r + c, 1000 + r + c);
  m(0, 1) = Complex(0.1, 5);  // rounds to the nearest float
  Matrix3 out(1);
  out.flags = 0x40u;
  ToMatrix3(m, out);
  EXPECT_EQ(out.m[0][0], 0.0f);
  EXPECT_EQ(out.m[1][0], 0.1f);
  EXPECT_EQ(out.m[2][0], 2.0f);
  EXPECT_EQ(out.m[3][0], 3.0f);
  EXPECT_EQ(out.m[0][2], 20.0f);
  EXPECT_EQ(out.m[3][2], 23.0f);
  EXPECT_EQ(out.flags, 0x40u);
  // Round to nearest: 1 + 2^-24 is a tie and goes to even (1); 1 + 3 * 2^-25 goes up.
  m(0, 0) = Complex(1 + std::ldexp(1.0, -24), 0);
  m(1, 1) = Complex(1 + 3 * std::ldexp(1.0, -25), 0);
  ToMatrix3(m, out);
  EXPECT_EQ(out.m[0][0], 1.0f);
  EXPECT_EQ(out.m[1][1], 1.0f + std::ldexp(1.0f, -23));
}

TEST(ComplexMatrix4, MultiplyFollowsTheStatedOrder) {
  const ComplexMatrix4 a = Numbered(0.25), b = Numbered(-1.5);
  ComplexMatrix4 out;
  Multiply(out, a, b);
  ExpectSameMatrix(out, Product(a, b));
  // ((p0 + p1) + p2) + p3 with p = (1e16, 1, -1e16, 1) is 1; other orders give 0 or 2.
  ComplexMatrix4 l, r;
  l.SetIdentity(0);
  r.SetIdentity(0);
  const double p[4] = {1e16, 1, -1e16, 1};
  for (int k = 0; k < 4; ++k) {
    l(0, k) = Complex(p[k], 0);
    r(k, 0) = Complex(1, 0);
  }
  Multiply(out, l, r);
  ExpectBits(out(0, 0), 1, 0);
  // The sum starts at p0, not at 0: four products of -0 stay -0.
  l.SetIdentity(0);
  for (int k = 0; k < 4; ++k) {
    l(0, k) = Complex(-1, 0);
    r(k, 0) = Complex(0, 0);
  }
  Multiply(out, l, r);
  ExpectBits(out(0, 0), -0.0, 0);
}

TEST(ComplexMatrix4, InPlaceProducts) {
  const ComplexMatrix4 a = Numbered(0.25), b0 = Numbered(-1.5);
  ComplexMatrix4 b = b0;
  PreMultiply(a, b);
  ExpectSameMatrix(b, Product(a, b0));
  b = b0;
  PostMultiply(b, a);
  ExpectSameMatrix(b, Product(b0, a));
  // Equal values in both operands.
  ComplexMatrix4 c = a, d = a;
  PreMultiply(c, d);
  ExpectSameMatrix(d, Product(a, a));
  d = a;
  PostMultiply(d, c);
  ExpectSameMatrix(d, Product(a, a));
  // The very same object as both operands squares it.
  d = a;
  PreMultiply(d, d);
  ExpectSameMatrix(d, Product(a, a));
  d = a;
  PostMultiply(d, d);
  ExpectSameMatrix(d, Product(a, a));
}

TEST(ComplexMatrix4, NaNAndInfinityPropagate) {
  ComplexMatrix4 a;
  a(1, 2) = Complex(kNaN, 0);
  a(3, 0) = Complex(kInf, 0);
  ComplexMatrix4 out;
  Multiply(out, a, Numbered(1));
  EXPECT_TRUE(std::isnan(out(1, 0).re));
  EXPECT_TRUE(std::isinf(out(3, 0).re));
  Matrix3 m;
  ToMatrix3(out, m);
  EXPECT_TRUE(std::isnan(m.m[0][1]));
}

}  // namespace
