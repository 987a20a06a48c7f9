#include "engine/eigenvalue_order.h"

#include <gtest/gtest.h>

#include "engine/block_power.h"

namespace {

void ExpectOrder(const Complex (&sorted)[4], const Complex (&expected)[4]) {
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(sorted[k].re, expected[k].re) << "entry " << k;
    EXPECT_EQ(sorted[k].im, expected[k].im) << "entry " << k;
  }
}

TEST(SortEigenvalues, PutsLargerMagnitudesFirstConjugatesTogetherAndNegativeRealsLast) {
  Complex list[4] = {-1, 1, Complex(0, 2), Complex(0, -2)};
  SortEigenvalues(list, kImagZeroUnresolved);
  ExpectOrder(list, {Complex(0, 2), Complex(0, -2), 1, -1});

  Complex mixed[4] = {1, -0.5, 3, Complex(1, 1e-5)};
  SortEigenvalues(mixed, kImagZeroUnresolved);
  ExpectOrder(mixed, {3, Complex(1, 1e-5), 1, -0.5});
}

TEST(CompareEigenvalues, DecidesByTheFirstRuleThatSeparates) {
  struct Case {
    Complex a, b;
    int expected;
  };
  const Case cases[] = {
      {-3, 1, +1},                                 // negative reals last
      {1, -3, -1},                                 //
      {2, 1, -1},                                  // larger magnitude first
      {Complex(1, 2e-4), 1, -1},                   // then larger imaginary part first
      {Complex(0.6, 0.8), Complex(0.8, 0.6), +1},  // equal magnitude: larger real part first
      {Complex(0, 1), Complex(0, -1), -1},         // conjugates: positive imaginary part first
      {1 + 5e-5, 1, -1},                           // within every tolerance: exact real parts
      {Complex(1, 0), Complex(1, 5e-5), +1},       // then exact imaginary parts
      {2, 2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareEigenvalues(c.a, c.b, kImagZeroUnresolved), c.expected)
        << "(" << c.a.re << ", " << c.a.im << ") vs (" << c.b.re << ", " << c.b.im << ")";
}

// With a resolved cubic, -2 + 5e-5i is a genuine complex eigenvalue and sorts by its
// magnitude; otherwise it counts as a negative real.
TEST(CompareEigenvalues, NegativeRealTestFollowsTheImaginaryThreshold) {
  const Complex nearlyNegative(-2, 5e-5);
  EXPECT_EQ(CompareEigenvalues(nearlyNegative, 1, kImagZeroUnresolved), +1);
  EXPECT_EQ(CompareEigenvalues(nearlyNegative, 1, kImagZeroResolved), -1);
}

}  // namespace
