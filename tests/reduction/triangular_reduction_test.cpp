// ReduceToTriangular, DeflationTransform, InvertComplexMatrix4.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "complex/matrix3_embedding.h"
#include "engine/eigenvalues.h"
#include "engine/hard_matrices.h"
#include "reduction/testing.h"
#include "reduction/triangular_reduction.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kEps = std::ldexp(1.0, -52);

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBits(const Complex& a, const Complex& b) {
  return SameBits(a.re, b.re) && SameBits(a.im, b.im);
}

ComplexMatrix4 Rows(std::initializer_list<Complex> values) {
  ComplexMatrix4 M;
  int i = 0;
  for (const Complex& z : values) M.e[i++] = z;
  return M;
}

void ExpectMatrix(const ComplexMatrix4& M, const ComplexMatrix4& expected, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(M(r, c).re, expected(r, c).re) << what << " (" << r << ", " << c << ")";
      EXPECT_EQ(M(r, c).im, expected(r, c).im) << what << " (" << r << ", " << c << ")";
    }
}

ComplexMatrix4 Diagonal(double a, double b, double c, double d) {
  ComplexMatrix4 M;
  M(0, 0) = a;
  M(1, 1) = b;
  M(2, 2) = c;
  M(3, 3) = d;
  return M;
}

ComplexMatrix4 Garbage() {
  ComplexMatrix4 M;
  for (int i = 0; i < 16; ++i) M.e[i] = Complex(3.5 * i - 7, kNaN);
  return M;
}

struct Reduction {
  ComplexMatrix4 T, Pinv, P;
};

Reduction Reduce(const Matrix3& m, const Complex (&ev)[4]) {
  Reduction r;
  FromMatrix3(r.T, m);
  r.Pinv = Garbage();
  r.P = Garbage();
  ReduceToTriangular(r.T, r.Pinv, r.P, ev);
  return r;
}

double MaxNorm(const ComplexMatrix4& M) {
  double best = 0;
  for (int r = 0; r < 4; ++r) {
    double s = 0;
    for (int c = 0; c < 4; ++c) s += Abs(M(r, c));
    best = std::max(best, s);
  }
  return best;
}

TEST(ReduceToTriangular, Identity) {
  const Complex ev[4] = {1, 1, 1, 1};
  const Reduction r = Reduce(Matrix3(1), ev);
  ExpectMatrix(r.T, Diagonal(1, 1, 1, 1), "T");
  ExpectMatrix(r.Pinv, Diagonal(1, -1, 1, -1), "Pinv");
  ExpectMatrix(r.P, Diagonal(1, -1, 1, -1), "P");
}

TEST(ReduceToTriangular, Translation) {
  const Complex ev[4] = {1, 1, 1, 1};
  const Reduction r = Reduce(hard::Make({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}), ev);
  ExpectMatrix(r.T, Rows({1, 0, 0, -1, 0, 1, 0, 2, 0, 0, 1, -3, 0, 0, 0, 1}), "T");
  ExpectMatrix(r.Pinv, Diagonal(1, -1, 1, -1), "Pinv");
  ExpectMatrix(r.P, Diagonal(1, -1, 1, -1), "P");
}

TEST(ReduceToTriangular, UniformScale) {
  const Complex ev[4] = {2, 2, 2, 1};
  const Reduction r = Reduce(hard::Make({2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}), ev);
  ExpectMatrix(r.T, Diagonal(2, 2, 2, 1), "T");
  ExpectMatrix(r.Pinv, Diagonal(1, -1, 1, -1), "Pinv");
  ExpectMatrix(r.P, Diagonal(1, -1, 1, -1), "P");
}

TEST(ReduceToTriangular, HalfTurn) {
  const Complex ev[4] = {1, 1, -1, -1};
  const Reduction r = Reduce(hard::Make({-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0}), ev);
  ExpectMatrix(r.T, Diagonal(1, 1, -1, -1), "T");
  const ComplexMatrix4 p = Rows({0, 0, 1, 0, 0, 0, 0, -1, 1, 0, 0, 0, 0, -1, 0, 0});
  ExpectMatrix(r.Pinv, p, "Pinv");
  ExpectMatrix(r.P, p, "P");
}

TEST(ReduceToTriangular, CleanUpRemovesTinyTranslation) {
  const Complex ev[4] = {1, 1, 1, 1};
  const Reduction r = Reduce(hard::Make({1, 0, 0, 0, 1, 0, 0, 0, 1, 5e-7f, 0, 0}), ev);
  ExpectMatrix(r.T, Diagonal(1, 1, 1, 1), "T");
  ExpectMatrix(r.Pinv, Diagonal(1, -1, 1, -1), "Pinv");
  ExpectMatrix(r.P, Diagonal(1, -1, 1, -1), "P");
}

TEST(ReduceToTriangular, ElementOfExactlyTheThresholdSurvives) {
  const double threshold = 1e-6;
  uint64_t bits;
  std::memcpy(&bits, &threshold, 8);
  EXPECT_EQ(bits, 0x3EB0C6F7A0B5ED8Dull);
  const Complex ev[4] = {1, 1, 1, 1};
  ComplexMatrix4 T;
  T(0, 3) = Complex(threshold, 0);
  ComplexMatrix4 Pinv, P;
  ReduceToTriangular(T, Pinv, P, ev);
  EXPECT_NE(T(0, 3).re, 0.0);  // survived: it shows up (negated by the basis) above the diagonal
  EXPECT_EQ(std::fabs(T(0, 3).re), threshold);
  // Just below the threshold it is removed, in the real or the imaginary part.
  T.SetIdentity(1);
  T(0, 3) = Complex(std::nextafter(threshold, 0.0), 0);
  T(1, 3) = Complex(0, -std::nextafter(threshold, 0.0));
  ReduceToTriangular(T, Pinv, P, ev);
  ExpectMatrix(T, Diagonal(1, 1, 1, 1), "T");
  // A NaN element is cleaned as well.
  T.SetIdentity(1);
  T(1, 2) = Complex(kNaN, 0);
  ReduceToTriangular(T, Pinv, P, ev);
  ExpectMatrix(T, Diagonal(1, 1, 1, 1), "T with NaN");
}

TEST(ReduceToTriangular, EntryValuesOfPAndPinvDoNotMatter) {
  const Matrix3 m = hard::Make({0.5f, 0.25f, 0, -1, 2, 0.125f, 0.5f, 0, 1, 3, -1, 2});
  Complex ev[4];
  ComputeEigenvalues(m, ev);
  ComplexMatrix4 t1, t2;
  FromMatrix3(t1, m);
  t2 = t1;
  ComplexMatrix4 pinv1, p1, pinv2 = Garbage(), p2 = Garbage();
  ReduceToTriangular(t1, pinv1, p1, ev);
  ReduceToTriangular(t2, pinv2, p2, ev);
  for (int i = 0; i < 16; ++i) {
    EXPECT_TRUE(SameBits(t1.e[i], t2.e[i]));
    EXPECT_TRUE(SameBits(pinv1.e[i], pinv2.e[i]));
    EXPECT_TRUE(SameBits(p1.e[i], p2.e[i]));
  }
}

TEST(ReduceToTriangular, WrongEigenvaluesStillGiveTheGivenDiagonal) {
  const Complex ev[4] = {Complex(7, 1), Complex(-3, 0), Complex(0.5, -0.25), Complex(100, 0)};
  const Reduction r = Reduce(hard::Make({1, 2, 0, 0, 1, 0, 3, 0, 1, 1, 2, 3}), ev);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(SameBits(r.T(i, i), ev[i]));
    for (int j = 0; j < i; ++j) EXPECT_TRUE(SameBits(r.T(i, j), Complex(0, 0)));
  }
}

TEST(DeflationTransform, StatedShape) {
  // A 3x3 block with null vector (a, 1, b) normalised at k = 1: [[0, 1, 0], [0, b, -1],
  // [-1, a, 0]]. The block diag(2, 0, 5) - 0 has null vector e_1 (a = b = 0).
  ComplexMatrix4 W;
  W.SetIdentity(0);
  W(0, 0) = 2;
  W(2, 2) = 5;
  ComplexMatrix4 S;
  S.SetIdentity(0);
  DeflationTransform(W, 3, Complex(0, 0), S);
  ExpectMatrix(S, Rows({0, 1, 0, 0, 0, 0, -1, 0, -1, 0, 0, 0, 0, 0, 0, 0}), "S");
  // Its inverse has v as column 0 and -e_((k + i) mod m) as column i.
  ComplexMatrix4 R = S;
  R(3, 3) = 1;
  EXPECT_TRUE(InvertComplexMatrix4(R));
  ExpectMatrix(R, Rows({0, 0, -1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1}), "R");
  // The eigenvalue is subtracted from the diagonal first: diag(3, 1, 6) - 1.
  W.SetIdentity(0);
  W(0, 0) = 3;
  W(1, 1) = 1;
  W(2, 2) = 6;
  ComplexMatrix4 S2;
  S2.SetIdentity(0);
  DeflationTransform(W, 3, Complex(1, 0), S2);
  ExpectMatrix(S2, S, "S with eigenvalue 1");
}

TEST(InvertComplexMatrix4, ZeroIdentityAndPermutation) {
  ComplexMatrix4 zero;
  zero.SetIdentity(0);
  EXPECT_FALSE(InvertComplexMatrix4(zero));
  ComplexMatrix4 id;
  EXPECT_TRUE(InvertComplexMatrix4(id));
  ExpectMatrix(id, Diagonal(1, 1, 1, 1), "identity");
  // The cyclic permutation e_i -> e_(i+1) inverts to its transpose.
  ComplexMatrix4 p;
  p.SetIdentity(0);
  for (int i = 0; i < 4; ++i) p((i + 1) % 4, i) = 1;
  ComplexMatrix4 inv = p;
  EXPECT_TRUE(InvertComplexMatrix4(inv));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(SameBits(inv(r, c), p(c, r))) << r << c;
}

TEST(InvertComplexMatrix4, TieGoesToTheLastCandidateInRowMajorOrder) {
  // All ones: pass 0 picks (3, 3), the last of sixteen equal magnitudes; pass 1 finds only
  // zeros, takes the last of them, (2, 2), and fails on the zero pivot. The partial state
  // shows the choice: row 3 normalised, rows 0-2 eliminated to (0, 0, 0, -1).
  ComplexMatrix4 M;
  for (Complex& z : M.e) z = 1;
  EXPECT_FALSE(InvertComplexMatrix4(M));
  ExpectMatrix(M, Rows({0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 1, 1, 1, 1}), "partial");
}

TEST(InvertComplexMatrix4, NaNMagnitudesNeverWin) {
  ComplexMatrix4 M;
  for (Complex& z : M.e) z = Complex(kNaN, 0);
  EXPECT_FALSE(InvertComplexMatrix4(M));
  // One NaN in an otherwise invertible matrix: a finite pivot is chosen, no trap.
  ComplexMatrix4 N = Diagonal(2, 3, 4, 5);
  N(0, 1) = Complex(kNaN, 0);
  InvertComplexMatrix4(N);
}

TEST(InvertComplexMatrix4, InvertsGeneralComplexMatrices) {
  hard::RandomAffine gen(11);
  for (int trial = 0; trial < 100; ++trial) {
    ComplexMatrix4 M;
    FromMatrix3(M, gen.Next());
    M(0, 1) = M(0, 1) + Complex(0, 0.5);
    M(2, 0) = M(2, 0) + Complex(0.25, -1);
    ComplexMatrix4 inv = M;
    ASSERT_TRUE(InvertComplexMatrix4(inv));
    ComplexMatrix4 prod;
    Multiply(prod, M, inv);
    // Gauss-Jordan with full pivoting: residual ~ n eps |M| |M^-1|.
    const double tol = 64 * kEps * MaxNorm(M) * MaxNorm(inv);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_LE(Abs(prod(r, c) - Complex(r == c, 0)), tol);
  }
}

// The structure promised for any input.
void ExpectTriangularWithDiagonal(const ComplexMatrix4& T, const Complex (&ev)[4],
                                  const std::string& what) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(SameBits(T(i, i), ev[i])) << what << " diagonal " << i;
    for (int j = 0; j < i; ++j) {
      EXPECT_TRUE(SameBits(T(i, j).re, 0.0)) << what << " (" << i << ", " << j << ")";
      EXPECT_TRUE(SameBits(T(i, j).im, 0.0)) << what << " (" << i << ", " << j << ")";
    }
  }
}

// The embedded matrix after the clean-up, and how much the clean-up took away.
ComplexMatrix4 Cleaned(const Matrix3& m, double& removed) {
  ComplexMatrix4 T;
  FromMatrix3(T, m);
  removed = 0;
  for (Complex& z : T.e) {
    if (!(Abs(z) >= 1e-6)) {
      if (!std::isnan(Abs(z))) removed = std::max(removed, Abs(z));
      z = Complex(0, 0);
    }
  }
  return T;
}

// max |P T Pinv - T_clean| over the elements.
double ReconstructionError(const Reduction& r, const ComplexMatrix4& clean) {
  ComplexMatrix4 X = r.P;
  PostMultiply(X, r.T);
  PostMultiply(X, r.Pinv);
  double worst = 0;
  for (int i = 0; i < 16; ++i) worst = std::max(worst, Abs(X.e[i] - clean.e[i]));
  return worst;
}

// The tolerance of the reconstruction, LAPACK style: a backward error times the conditions
// that amplify it. The backward error beta = eps |T| + (largest element the clean-up
// removed), since the eigenvalues come from the matrix before the clean-up. It reaches the
// eigenvalues amplified by up to 1 + |T| / gap (gap = the smallest distance between two of the
// given eigenvalues; near-defective pairs have eigenvalue condition ~ |T| / gap), the forced
// lower triangle and diagonal carry that error, and P and Pinv amplify it by their condition
// kappa = |P| |Pinv|. The constant 1e3 covers the dozen 4x4 products, inversions and
// reflections of the three steps: over 4e5 matrices of this generator the ratio stayed below
// 3e2.
double Tolerance(const Reduction& r, const ComplexMatrix4& clean, double removed,
                 const Complex (&ev)[4]) {
  double gap = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) gap = std::min(gap, Abs(ev[i] - ev[j]));
  const double norm = MaxNorm(clean);
  const double beta = kEps * norm + removed;
  return 1e3 * beta * MaxNorm(r.P) * MaxNorm(r.Pinv) * (1 + norm / gap);
}

TEST(ReduceToTriangular, PropertyOverSeededRandomAffineMatrices) {
  hard::RandomAffine gen(2024);
  double worstRatio = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const Matrix3 m = gen.Next();
    Complex ev[4];
    ComputeEigenvalues(m, ev);
    std::rotate(ev, ev + trial % 4, ev + 4);  // any order of the eigenvalues works
    double removed = 0;
    const ComplexMatrix4 clean = Cleaned(m, removed);
    const Reduction r = Reduce(m, ev);
    ExpectTriangularWithDiagonal(r.T, ev, "trial " + std::to_string(trial));
    const double error = ReconstructionError(r, clean);
    const double tol = Tolerance(r, clean, removed, ev);
    EXPECT_LE(error, tol) << "trial " << trial;
    worstRatio = std::max(worstRatio, error / tol);
    // P and Pinv are inverses: |P Pinv - I| ~ eps kappa.
    ComplexMatrix4 id;
    Multiply(id, r.P, r.Pinv);
    const double kappa = MaxNorm(r.P) * MaxNorm(r.Pinv);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        EXPECT_LE(Abs(id(i, j) - Complex(i == j, 0)), 1e3 * kEps * kappa) << "trial " << trial;
  }
  RecordProperty("worst_error_to_tolerance", std::to_string(worstRatio));
}

// The unitary null vector's effect at this level: rotations about each axis reduce with residuals
// at rounding level, in the driver's order 1, 1, e^(i theta), e^(-i theta).
TEST(ReduceToTriangular, AxisRotationsReduceToRoundingLevel) {
  for (int axis = 0; axis < 3; ++axis) {
    for (const double degrees : {1.0, 10.0, 30.0, 45.0, 90.0, 120.0, 150.0, 179.0}) {
      const Matrix3 m = hard::WithTranslation(hard::AxisRotation(axis, degrees), 1.5f, -2, 0.25f);
      Complex raw[4];
      ComputeEigenvalues(m, raw);
      // Entry 1 is the real root, 2 and 3 the pair; put the positive imaginary part first.
      const Complex up = raw[2].im > 0 ? raw[2] : raw[3];
      const Complex down = raw[2].im > 0 ? raw[3] : raw[2];
      const Complex ev[4] = {raw[0], raw[1], up, down};
      double removed = 0;
      const ComplexMatrix4 clean = Cleaned(m, removed);
      const Reduction r = Reduce(m, ev);
      ExpectTriangularWithDiagonal(r.T, ev, "rotation");
      // Rounding level, plus what the clean-up took (6e-17 at 90 degrees, from cos).
      EXPECT_LE(ReconstructionError(r, clean), 1e-14 + 10 * removed)
          << "axis " << axis << " degrees " << degrees;
      EXPECT_LE(MaxNorm(r.P) * MaxNorm(r.Pinv), 100) << "axis " << axis << " degrees " << degrees;
    }
  }
}

TEST(ReduceToTriangular, HardMatricesRunThroughWithTheStatedStructure) {
  for (const hard::Case& c : hard::Table()) {
    Complex ev[4];
    ComputeEigenvalues(c.m, ev);
    const Reduction r = Reduce(c.m, ev);
    ExpectTriangularWithDiagonal(r.T, ev, c.name);
  }
  // NaN eigenvalues are written to the diagonal bit for bit as well.
  const Complex nanEv[4] = {Complex(kNaN, 0), Complex(1, kNaN), Complex(0, 0),
                            Complex(std::numeric_limits<double>::infinity(), 1)};
  for (const hard::Case& c : hard::Table()) {
    const Reduction r = Reduce(c.m, nanEv);
    ExpectTriangularWithDiagonal(r.T, nanEv, c.name + " with NaN eigenvalues");
  }
}

}  // namespace
