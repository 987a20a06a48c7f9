// Eigenvalues of the embedded matrix, and the `resolved` flag.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/eigenvalues.h"
#include "engine/hard_matrices.h"

namespace {

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Result {
  Complex ev[4];
  bool resolved;
};

Result Eigen(const Matrix3& m) {
  Result r;
  for (Complex& z : r.ev) z = Complex(99, 99);
  r.resolved = ComputeEigenvalues(m, r.ev);
  return r;
}

// The closed-form roots of the cubic, written out independently, so that each
// branch can be checked to the bit.
struct Reduced {
  double a, b, c, Q, R;
};
Reduced Quantities(const Matrix3& mat) {
  const double m00 = mat.m[0][0], m01 = mat.m[0][1], m02 = mat.m[0][2];
  const double m10 = mat.m[1][0], m11 = mat.m[1][1], m12 = mat.m[1][2];
  const double m20 = mat.m[2][0], m21 = mat.m[2][1], m22 = mat.m[2][2];
  Reduced q;
  q.a = -((m22 + m11) + m00);
  q.b = ((((m22 + m11) * m00 + m22 * m11) - m21 * m12) - m10 * m01) - m20 * m02;
  q.c = (((((m22 * m10) * m01 + m00 * (m21 * m12)) - m00 * (m22 * m11)) - (m20 * m12) * m01) -
         (m21 * m10) * m02) +
        (m20 * m11) * m02;
  q.Q = ((q.a * q.a) - q.b * 3.0) * 0.1111111111111111;
  q.R = ((q.c * 27.0) - (((q.a * q.a) * (-2.0)) - q.b * (-9.0)) * q.a) * 0.018518518518518517;
  return q;
}

void ExpectNear(const Complex& z, double re, double im, double tol) {
  EXPECT_NEAR(z.re, re, tol);
  EXPECT_NEAR(z.im, im, tol);
}

TEST(Eigenvalues, ConstantsAreTheStatedDoubles) {
  // E3 is six units in the last place below K3 (checked through the bits of the literals).
  const double k3 = 0.3333333333333333, e3 = 0.333333333333333;
  uint64_t bk, be;
  std::memcpy(&bk, &k3, 8);
  std::memcpy(&be, &e3, 8);
  EXPECT_EQ(bk - be, 6u);
  EXPECT_EQ(k3, 1.0 / 3.0);
}

TEST(Eigenvalues, IdentityTakesTheCardanoBranchExactly) {
  const Matrix3 id(1);
  const Reduced q = Quantities(id);
  EXPECT_EQ(q.a, -3);
  EXPECT_EQ(q.b, 3);
  EXPECT_EQ(q.c, -1);
  EXPECT_EQ(q.Q, 0);
  EXPECT_EQ(q.R, 0);
  const Result r = Eigen(id);
  for (const Complex& z : r.ev) {
    EXPECT_TRUE(SameBits(z.re, 1.0));
    EXPECT_TRUE(SameBits(z.im, 0.0));
  }
  EXPECT_FALSE(r.resolved);  // Q = 0: a triple root
}

TEST(Eigenvalues, UniformScale) {
  const Result r = Eigen(hard::Make({2, 0, 0, 0, 2, 0, 0, 0, 2, 7, 8, 9}));
  const double expected[4] = {1, 2, 2, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(SameBits(r.ev[i].re, expected[i])) << i;
    EXPECT_TRUE(SameBits(r.ev[i].im, 0.0)) << i;
  }
  EXPECT_FALSE(r.resolved);
}

TEST(Eigenvalues, DistinctRealRootsUseTheTrigonometricBranch) {
  const Matrix3 m = hard::Make({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
  const Reduced q = Quantities(m);
  EXPECT_DOUBLE_EQ(q.Q, 1.0 / 3.0);
  EXPECT_EQ(q.R, 0);
  const Result r = Eigen(m);
  ExpectNear(r.ev[0], 1, 0, 0);
  ExpectNear(r.ev[1], 1, 0, 1e-15);  // cos(pi/6)  * s - a3, in the order of the cosine terms
  ExpectNear(r.ev[2], 3, 0, 1e-15);
  ExpectNear(r.ev[3], 2, 0, 1e-15);
  for (const Complex& z : r.ev) EXPECT_TRUE(SameBits(z.im, 0.0));
  // To the bit, with the grouping of the trigonometric branch (three real roots).
  const double theta = std::acos(q.R / std::sqrt((q.Q * q.Q) * q.Q));
  const double s = std::sqrt(q.Q) * (-2.0), a3 = q.a * 0.3333333333333333;
  EXPECT_TRUE(SameBits(r.ev[1].re, std::cos(theta * 0.3333333333333333) * s - a3));
  EXPECT_TRUE(
      SameBits(r.ev[2].re, std::cos((theta - (-6.283185307179586)) * 0.3333333333333333) * s - a3));
  EXPECT_TRUE(
      SameBits(r.ev[3].re, std::cos((theta - 6.283185307179586) * 0.3333333333333333) * s - a3));
  EXPECT_TRUE(r.resolved);
}

TEST(Eigenvalues, QuarterTurnUsesCardano) {
  const Matrix3 m = hard::Make({0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7});
  const Reduced q = Quantities(m);
  EXPECT_EQ(q.a, -1);
  EXPECT_EQ(q.b, 1);
  EXPECT_EQ(q.c, -1);
  EXPECT_GE(q.R * q.R, (q.Q * q.Q) * q.Q);
  const Result r = Eigen(m);
  ExpectNear(r.ev[0], 1, 0, 0);
  ExpectNear(r.ev[1], 1, 0, 1e-15);
  EXPECT_NEAR(r.ev[2].re, 0, 1e-15);
  EXPECT_NEAR(std::fabs(r.ev[2].im), 1, 1e-15);
  EXPECT_TRUE(SameBits(r.ev[3].re, r.ev[2].re));
  EXPECT_TRUE(SameBits(r.ev[3].im, -r.ev[2].im));
  // To the bit, with the grouping of Cardano's branch (one real root and a pair).
  const double G =
      std::pow(std::sqrt(q.R * q.R - (q.Q * q.Q) * q.Q) + std::fabs(q.R), 0.333333333333333);
  const double A = -std::copysign(G, q.R);
  const double B = q.Q / A;
  const double a3 = q.a * 0.3333333333333333;
  EXPECT_TRUE(SameBits(r.ev[1].re, (B + A) - a3));
  EXPECT_TRUE(SameBits(r.ev[2].re, ((B + A) * (-0.5)) - a3));
  EXPECT_TRUE(SameBits(r.ev[2].im, (std::sqrt(3.0) * (A - B)) * 0.5));
  EXPECT_TRUE(r.resolved);
}

TEST(Eigenvalues, DoubleRootHasExactlyRealEntries) {
  const Matrix3 m = hard::Make({1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0});
  const Reduced q = Quantities(m);
  EXPECT_GE(q.R * q.R, (q.Q * q.Q) * q.Q);  // the rounding selects Cardano's branch here
  const Result r = Eigen(m);
  ExpectNear(r.ev[1], 1, 0, 1e-15);
  ExpectNear(r.ev[2], 2, 0, 1e-7);
  ExpectNear(r.ev[3], 2, 0, 1e-7);
  for (const Complex& z : r.ev) EXPECT_TRUE(SameBits(z.im, 0.0));
}

TEST(Eigenvalues, SmallImaginaryPartsAreCleared) {
  // Rows (0, s, 0), (-s, 0, 0), (0, 0, 1): eigenvalues 1, 1, +-is, computed to about 1e-10.
  for (const float s : {5e-7f, 9.9e-7f}) {
    const Result r = Eigen(hard::Make({0, s, 0, -s, 0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_TRUE(SameBits(r.ev[2].im, 0.0)) << s;
    EXPECT_TRUE(SameBits(r.ev[3].im, 0.0)) << s;
    EXPECT_NEAR(r.ev[2].re, 0, 1e-12);
  }
  for (const float s : {2e-6f, 1.01e-6f}) {
    const Result r = Eigen(hard::Make({0, s, 0, -s, 0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_NEAR(std::fabs(r.ev[2].im), s, 1e-9) << s;
    EXPECT_EQ(r.ev[3].im, -r.ev[2].im);
  }
}

TEST(Eigenvalues, ImaginaryPartsAreExactlyOppositeInThePair) {
  const Result r = Eigen(hard::AxisRotation(2, 30));
  EXPECT_TRUE(SameBits(r.ev[2].re, r.ev[3].re));
  EXPECT_TRUE(SameBits(r.ev[2].im, -r.ev[3].im));
  EXPECT_NEAR(std::fabs(r.ev[2].im), 0.5, 1e-7);
  EXPECT_NEAR(r.ev[2].re, std::cos(3.14159265358979 / 6), 1e-7);
}

TEST(Eigenvalues, ResolvedFlag) {
  // A rotation by theta about z counts as resolved for theta >= 1.6e-7 rad: |Q| ~ theta^2/3
  // against 1e-15 N with N ~ 9. In float, cos(theta) rounds to 1 for these angles.
  // Solved about the roots' mean, the cubic sees the spread itself, so smaller angles are
  // resolved too: the shifted Q is -theta^2/3 against 1e-15 Ns with Ns ~ 3 theta^2.
  EXPECT_TRUE(Eigen(hard::Make({1, 2e-7f, 0, -2e-7f, 1, 0, 0, 0, 1, 0, 0, 0})).resolved);
  EXPECT_TRUE(Eigen(hard::Make({1, 1e-7f, 0, -1e-7f, 1, 0, 0, 0, 1, 0, 0, 0})).resolved);
  EXPECT_TRUE(Eigen(hard::Make({1, 1e-4f, 0, -1e-4f, 1, 0, 0, 0, 1, 0, 0, 0})).resolved);
  // A triangular Jordan block of size 3 and the identity: Q = 0 exactly, unresolved.
  EXPECT_FALSE(Eigen(hard::Make({1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0})).resolved);
  EXPECT_FALSE(Eigen(hard::Make({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})).resolved);
  // Distinct and well separated roots.
  EXPECT_TRUE(Eigen(hard::Make({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0})).resolved);
  EXPECT_TRUE(Eigen(hard::AxisRotation(0, 10)).resolved);
  // The definition to the bit: resolved := |Q| > 1e-15 N.
  hard::RandomAffine gen(17);
  for (int i = 0; i < 200; ++i) {
    const Matrix3 m = gen.Next();
    const Reduced q = Quantities(m);
    const double d = (std::fabs(double(m.m[0][0])) + std::fabs(double(m.m[1][1]))) +
                     std::fabs(double(m.m[2][2]));
    const double N = d * d + 3.0 * ((std::fabs(double(m.m[2][1]) * m.m[1][2]) +
                                     std::fabs(double(m.m[1][0]) * m.m[0][1])) +
                                    std::fabs(double(m.m[2][0]) * m.m[0][2]));
    ASSERT_FALSE(SolvesAboutTheMean(m));
    EXPECT_EQ(Eigen(m).resolved, std::fabs(q.Q) > 1e-15 * N);
  }
}

// Near a triple root the closed form on the matrix itself has errors of the order of the cube
// root of the rounding; solved about the roots' float-rounded mean, the shifted diagonal is
// exact and the roots come out to the rounding of the spread.
struct NearTripleCase {
  const char* name;
  Matrix3 m;
  Complex expected[3];  // entries 1-3, compared up to order within the pair
  double tolerance;
};

TEST(Eigenvalues, NearTripleRootsAreSolvedAboutTheirMean) {
  // cos(1e-4) rounds to 1 in float, so the rotation's eigenvalues are exactly 1 +- s i.
  const float s = float(std::sin(1e-4));
  const NearTripleCase cases[] = {
      {"scalar 1", hard::Make({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}), {{1, 0}, {1, 0}, {1, 0}}, 0},
      {"scalar 1.5",
       hard::Make({1.5f, 0, 0, 0, 1.5f, 0, 0, 0, 1.5f, 0, 0, 0}),
       {{1.5, 0}, {1.5, 0}, {1.5, 0}},
       0},
      {"Jordan block of size 3",
       hard::Make({2, 1, 0, 0, 2, 1, 0, 0, 2, 0, 0, 0}),
       {{2, 0}, {2, 0}, {2, 0}},
       0},
      {"Jordan block of size 2",
       hard::Make({0.75f, 0.5f, 0, 0, 0.75f, 0, 0, 0, 0.75f, 0, 0, 0}),
       {{0.75, 0}, {0.75, 0}, {0.75, 0}},
       0},
      {"rotation by 1e-4 about z",
       hard::Make({1, s, 0, -s, 1, 0, 0, 0, 1, 0, 0, 0}),
       {{1, 0}, {1, s}, {1, -s}},
       1e-15},
  };
  for (const NearTripleCase& t : cases) {
    EXPECT_TRUE(SolvesAboutTheMean(t.m)) << t.name;
    const Result r = Eigen(t.m);
    EXPECT_TRUE(SameBits(r.ev[0].re, 1.0)) << t.name;
    ExpectNear(r.ev[1], t.expected[0].re, t.expected[0].im, t.tolerance);
    // The pair's sign of the imaginary part is the formula's own.
    const int first = r.ev[2].im >= 0 ? 2 : 3;
    ExpectNear(r.ev[first], t.expected[1].re, t.expected[1].im, t.tolerance);
    ExpectNear(r.ev[5 - first], t.expected[2].re, t.expected[2].im, t.tolerance);
  }
}

TEST(Eigenvalues, SolvesAboutTheMeanOnlyForClusteredRoots) {
  // Rotations up to about 5e-3 rad cluster; distinct roots, mirrors and third turns do not
  // (a turn by 120 degrees has Q = 0 but R far from 0).
  EXPECT_TRUE(SolvesAboutTheMean(hard::AxisRotation(1, 0.1)));
  EXPECT_FALSE(SolvesAboutTheMean(hard::AxisRotation(1, 1.0)));
  EXPECT_FALSE(SolvesAboutTheMean(hard::AxisRotation(2, 120)));
  EXPECT_FALSE(SolvesAboutTheMean(hard::Make({-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})));
  EXPECT_FALSE(SolvesAboutTheMean(hard::Make({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0})));
  EXPECT_FALSE(SolvesAboutTheMean(hard::Make({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(SolvesAboutTheMean(hard::Make({1, 0, 0, 0, nan, 0, 0, 0, 1, 0, 0, 0})));
}

TEST(Eigenvalues, NaNAndInfinityRunThrough) {
  for (const hard::Case& c : hard::Table()) {
    const Result r = Eigen(c.m);
    EXPECT_TRUE(SameBits(r.ev[0].re, 1.0)) << c.name;
    EXPECT_TRUE(SameBits(r.ev[0].im, 0.0)) << c.name;
    for (const Complex& z : r.ev) EXPECT_FALSE(std::isnan(z.im)) << c.name;  // noise cleared to +0
  }
  // A NaN entry: the comparison is unordered, the trigonometric branch runs, every im is +0, no
  // flag.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Result r = Eigen(hard::Make({1, 0, 0, 0, nan, 0, 0, 0, 1, 0, 0, 0}));
  for (int i = 1; i < 4; ++i) {
    EXPECT_TRUE(std::isnan(r.ev[i].re));
    EXPECT_TRUE(SameBits(r.ev[i].im, 0.0));
  }
  EXPECT_FALSE(r.resolved);
  // The translation is not used.
  const Result t = Eigen(hard::Make({1, 0, 0, 0, 1, 0, 0, 0, 1, nan, nan, nan}));
  for (const Complex& z : t.ev) EXPECT_TRUE(SameBits(z.re, 1.0));
}

TEST(Eigenvalues, RootsMatchTheCharacteristicPolynomial) {
  // Over random affine matrices, each root lambda of entries 1..3 makes
  // det(lambda I - L) small relative to the polynomial's scale.
  hard::RandomAffine gen(5);
  for (int i = 0; i < 300; ++i) {
    const Matrix3 m = gen.Next();
    const Reduced q = Quantities(m);
    const Result r = Eigen(m);
    for (int k = 1; k < 4; ++k) {
      const Complex l = r.ev[k];
      const Complex p = ((l * l + l * q.a) * l + Complex(q.b, 0) * l) + Complex(q.c, 0);
      const double scale = 1 + std::pow(Abs(l), 3) + std::fabs(q.a) * Abs(l) * Abs(l) +
                           std::fabs(q.b) * Abs(l) + std::fabs(q.c);
      EXPECT_LT(Abs(p), 1e-6 * scale) << i << " root " << k;
    }
  }
}

}  // namespace
