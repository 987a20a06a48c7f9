/*
 * Checks the power of Jordan blocks held on the diagonal of a complex 4 by 4 matrix against values
 * worked out by hand. A test raises its blocks in place one after another, and a shared walk
 * gathers the negative eigenvalues met on the way. Only when all blocks are done does the fix-up
 * read that record and turn a pair of negatives into a real rotation. The last tests cover the
 * scalar power and the test for a negative real number on their own.
 */
#include "engine/block_power.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kRoot2 = std::sqrt(2.0);

// A tolerance of 0 asks for equal values, though +0 and -0 still pass as equal.
void ExpectComplexNear(const Complex& got, const Complex& expected, double tolerance,
                       const char* what) {
  EXPECT_NEAR(got.re, expected.re, tolerance) << what;
  EXPECT_NEAR(got.im, expected.im, tolerance) << what;
}

// Each test starts from a fresh walk that keeps complex powers, as the power driver makes
// one per raise.
class BlockPower : public ::testing::Test {
 protected:
  // Raises the block in rows first to end - 1 in place. The walk is not reset between calls, so
  // its record of negatives grows from block to block, as the pairing tests need.
  void Power(ComplexMatrix4& T, int first, int end, double u) {
    walk.u = u;
    JordanBlockPower(T, first, end, walk);
  }
  void FixUp(ComplexMatrix4& T) { FixUpNegativePairs(T, walk); }

  BlockWalk walk;
};

TEST_F(BlockPower, SizeOneIsThePowerOfTheEigenvalue) {
  ComplexMatrix4 T;
  T(0, 0) = 4;
  Power(T, 0, 1, 0.5);
  ExpectComplexNear(T(0, 0), 2, 0, "4^0.5");

  // By default an imaginary part below 1e-4 counts as zero.
  T(1, 1) = Complex(2, 0.00005);
  // Left in, the small imaginary part would give the root one of about 1.8e-5, not 0.
  Power(T, 1, 2, 0.5);
  EXPECT_EQ(T(1, 1).re, std::pow(2.0, 0.5));
  EXPECT_EQ(T(1, 1).im, 0.0);
}

TEST_F(BlockPower, LargerBlocksFollowTheBinomialSeries) {
  ComplexMatrix4 T;
  T(0, 0) = 2;
  T(0, 1) = 1;
  T(1, 1) = 2;
  // The diagonal is 2^3 = 8 and the link is 3 * 2^2 = 12.
  Power(T, 0, 2, 3.0);
  ExpectComplexNear(T(0, 0), 8, 1e-14, "(0, 0)");
  ExpectComplexNear(T(0, 1), 12, 1e-14, "(0, 1)");
  ExpectComplexNear(T(1, 1), 8, 1e-14, "(1, 1)");
  ExpectComplexNear(T(1, 0), 0, 0, "below the diagonal");

  // The diagonal is not set here: the matrix starts with ones on it, as the expected result needs.
  // The first row is then 1, 0.5 and 0.5 * (-0.5) / 2 = -0.125.
  ComplexMatrix4 J;
  J(0, 1) = 1;
  J(1, 2) = 1;
  Power(J, 0, 3, 0.5);
  const double expected[3][3] = {{1, 0.5, -0.125}, {0, 1, 0.5}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) ExpectComplexNear(J(r, c), expected[r][c], 1e-15, "size 3");
}

TEST_F(BlockPower, ModeOneKeepsTheComplexPowerOfANegativeEigenvalue) {
  ComplexMatrix4 T;
  T(0, 0) = -1;
  Power(T, 0, 1, 0.5);
  // In floating point cos(kPi / 2) is about 6e-17, not 0, so the exact comparison needs the same
  // expression on both sides.
  EXPECT_EQ(T(0, 0).re, std::cos(kPi / 2));
  EXPECT_EQ(T(0, 0).im, std::sin(kPi / 2));
  EXPECT_EQ(walk.negCount, 0);
}

TEST_F(BlockPower, ModeZeroPairsTwoNegativeSizeOneBlocksIntoARotation) {
  walk.rotateNegatives = true;
  ComplexMatrix4 T;
  T(2, 2) = -1;
  T(3, 3) = -1;
  Power(T, 2, 3, 0.5);
  Power(T, 3, 4, 0.5);
  EXPECT_EQ(walk.negCount, 2);
  // Must follow both calls, since the pair is complete only once the second block is recorded.
  FixUp(T);
  const double c = std::cos(kPi / 2);
  // With X + iY = (-1)^0.5 this is [[X, -Y], [Y, X]], a quarter turn, whose square is -1 times the
  // identity.
  const Complex expected[2][2] = {{c, -1}, {1, c}};
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(T(2 + r, 2 + k).re, expected[r][k].re);
      EXPECT_EQ(T(2 + r, 2 + k).im, 0.0);
    }
}

TEST_F(BlockPower, ModeZeroTurnsANegativeSizeTwoBlockIntoARotationWithShear) {
  walk.rotateNegatives = true;
  ComplexMatrix4 T;
  T(2, 2) = -2;
  T(2, 3) = 1;
  T(3, 3) = -2;
  Power(T, 2, 4, 0.5);
  EXPECT_EQ(walk.pairBlock, 3);
  // The exponent over the eigenvalue, 0.5 / -2. The walk clears the link and holds the shear in
  // this factor until the fix-up puts it back.
  EXPECT_EQ(walk.jordanFactor, -0.25);
  ExpectComplexNear(T(2, 3), 0, 0, "link after the walk");
  for (const Complex& z : {T(2, 2), T(3, 3)})
    ExpectComplexNear(z, Complex(kRoot2 * std::cos(kPi / 2), kRoot2), 1e-15, "diagonal");

  FixUp(T);
  // With X = 0, Y = sqrt(2) and f = -0.25, the top row is X + f Y and -Y + f X.
  const double expected[2][2] = {{-kRoot2 / 4, -kRoot2}, {kRoot2, 0}};
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 2; ++k)
      ExpectComplexNear(T(2 + r, 2 + k), expected[r][k], 1e-15, "after the fix-up");
}

// [[X + f s Y, -Y/s + f X], [s Y, X]] with X + iY = lambda^u and the link s that the
// normalisation scaled away.
TEST_F(BlockPower, SizeTwoPairingUndoesTheScaledLink) {
  walk.rotateNegatives = true;
  ComplexMatrix4 T;
  T(0, 0) = -2;
  T(0, 1) = 1;
  T(1, 1) = -2;
  // Any value but 1 shows a factor s that is missing or misplaced: here -Y / s is about -141 while
  // s Y is about 0.014. Entries that large are why the tolerance is wider.
  const double s = 0.01;
  walk.linkScale.at[1] = s;
  Power(T, 0, 2, 0.5);
  FixUp(T);
  const double X = kRoot2 * std::cos(kPi / 2), Y = kRoot2, f = -0.25;
  const double expected[2][2] = {{X + f * s * Y, -Y / s + f * X}, {s * Y, X}};
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 2; ++k) ExpectComplexNear(T(r, k), expected[r][k], 1e-13, "scaled");
}

TEST_F(BlockPower, NegativeSizeThreeBlockIsRecordedAndNotPaired) {
  walk.rotateNegatives = true;
  ComplexMatrix4 T;
  T(0, 0) = T(1, 1) = T(2, 2) = -1;
  T(0, 1) = T(1, 2) = 1;
  Power(T, 0, 3, 0.5);
  // The whole block makes one entry, at its first row, so the fix-up finds no second negative to
  // pair with it.
  EXPECT_EQ(walk.negCount, 1);
  EXPECT_EQ(walk.negIndex[0], 0);
  const ComplexMatrix4 walked = T;
  FixUp(T);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(T.e[k].re, walked.e[k].re);
    EXPECT_EQ(T.e[k].im, walked.e[k].im);
  }
  // The binomial row: binom(0.5, 1) (-1)^-0.5 = -0.5i and binom(0.5, 2) (-1)^-1.5 = -0.125i.
  ExpectComplexNear(T(0, 1), Complex(0, -0.5), 1e-15, "(0, 1)");
  ExpectComplexNear(T(0, 2), Complex(0, -0.125), 1e-15, "(0, 2)");
}

TEST_F(BlockPower, ThreeNegativeEigenvaluesPairTheFirstTwo) {
  walk.rotateNegatives = true;
  ComplexMatrix4 T;
  for (int k = 1; k < 4; ++k) T(k, k) = -1;
  for (int k = 1; k < 4; ++k) Power(T, k, k + 1, 0.5);
  EXPECT_EQ(walk.negCount, 3);
  FixUp(T);
  // Rows 1 and 2 hold the rotation; the third negative has no partner and stays complex.
  EXPECT_EQ(T(1, 2).re, -1.0);
  EXPECT_EQ(T(2, 1).re, 1.0);
  ExpectComplexNear(T(3, 3), Complex(std::cos(kPi / 2), 1), 0, "third keeps its power");
}

TEST(ComplexPow, UsesThePolarRuleForNonPositiveRealBases) {
  const Complex one = ComplexPow(0, 0);
  EXPECT_EQ(one.re, 1.0);
  EXPECT_EQ(one.im, 0.0);
  // The principal root 2 (cos 60° + i sin 60°), about 1 + 1.73i, and not the real cube root -2.
  const Complex root = ComplexPow(-8, 1.0 / 3.0);
  EXPECT_NEAR(root.re, 2 * std::cos(kPi / 3), 1e-15);
  EXPECT_NEAR(root.im, 2 * std::sin(kPi / 3), 1e-15);
  const Complex zero = ComplexPow(0, 0.5);
  EXPECT_EQ(zero.re, 0.0);
  EXPECT_EQ(zero.im, 0.0);
  const Complex positive = ComplexPow(4, 0.5);
  EXPECT_EQ(positive.re, 2.0);
  EXPECT_EQ(positive.im, 0.0);
  const Complex rotation = ComplexPow(Complex(0, 1), 0.5);
  EXPECT_NEAR(rotation.re, std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(rotation.im, std::sqrt(0.5), 1e-15);
}

TEST(IsNegativeReal, CountsSmallImaginaryPartsAsZeroBelowTheThreshold) {
  const double t = kImagZeroUnresolved;
  EXPECT_TRUE(IsNegativeReal(-1, t));
  EXPECT_TRUE(IsNegativeReal(Complex(-1, 5e-5), t));
  EXPECT_FALSE(IsNegativeReal(Complex(-1, 2e-4), t));
  EXPECT_FALSE(IsNegativeReal(Complex(-0.0, 0), t));
  EXPECT_FALSE(IsNegativeReal(1, t));
  // A NaN counts as negative, and as a zero imaginary part. A plain re < 0 would answer false
  // here, so the comparisons have to be written in negated form.
  EXPECT_TRUE(IsNegativeReal(Complex(NAN, 0), t));
  EXPECT_TRUE(IsNegativeReal(Complex(-1, NAN), t));
  // The same 5e-5 that passed above is too large for the tighter threshold, which lies between
  // 5e-7 and 5e-5.
  EXPECT_FALSE(IsNegativeReal(Complex(-1, 5e-5), kImagZeroResolved));
  EXPECT_TRUE(IsNegativeReal(Complex(-1, 5e-7), kImagZeroResolved));
}

}  // namespace
