// The double entry of the power: the same steps with no rounding to float in or out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/power_facade.h"
#include "hard_matrices.h"
#include "power_reference.h"

namespace {

using hard::Doubles;

// The largest difference relative to max(1, |expected entry|); NaN counts as infinitely far.
double Relative(const Affine64& actual, const Affine64& expected) {
  double worst = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) {
      const double d =
          std::fabs(actual.m[r][c] - expected.m[r][c]) / std::max(1.0, std::fabs(expected.m[r][c]));
      if (std::isnan(d)) return INFINITY;
      worst = std::max(worst, d);
    }
  return worst;
}

Affine64 Pow(const Affine64& m, double u, int mode) {
  SetPowerMode(mode);
  return AffinePow(m, u);
}

struct Stated {
  const char* name;
  Affine64 input;
  double u;
  int mode;
  Affine64 expected;
};

TEST(AffinePow64, StatedResultsHoldToDoubleRounding) {
  const double r2 = std::sqrt(2.0);
  const Stated cases[] = {
      {"identity", Doubles({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}), 0.37, 0,
       Doubles({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})},
      {"pure translation", Doubles({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}), 0.5, 1,
       Doubles({1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 1, 1.5})},
      {"uniform scale", Doubles({4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0}), 0.5, 0,
       Doubles({2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0})},
      {"inverse scale", Doubles({4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0}), -1, 1,
       Doubles({0.25, 0, 0, 0, 0.25, 0, 0, 0, 0.25, 0, 0, 0})},
      {"half turn, mode 0", Doubles({-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0}), 0.5, 0,
       Doubles({0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0})},
      {"half turn about (1, 0, 0)", Doubles({-1, 0, 0, 0, -1, 0, 0, 0, 1, 2, 0, 0}), 0.5, 0,
       Doubles({0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0})},
      {"mirror", Doubles({-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}), 0.5, 1,
       Doubles({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})},
      {"singular scale", Doubles({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), 0.5, 0,
       Doubles({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
      {"negative Jordan block", Doubles({-2, 1, 0, 0, -2, 0, 0, 0, 1, 0, 0, 0}), 0.5, 0,
       Doubles({0, -r2, 0, r2, -r2 / 4, 0, 0, 0, 1, 0, 0, 0})},
  };
  for (const Stated& c : cases)
    EXPECT_LE(Relative(Pow(c.input, c.u, c.mode), c.expected), 1e-14) << c.name;
}

TEST(AffinePow64, AgreesWithTheFloatEntryToItsRounding) {
  // The float entry rounds the scaled translation, the core's result and the rescaled
  // translation: three float roundings (6e-8 each), amplified by the eigenbasis's condition
  // (measured up to 7.7e-7 on these matrices).
  hard::RandomAffine random(3141);
  for (int n = 0; n < 400; ++n) {
    const Matrix3 m = random.Next();
    for (double u : {0.5, 1.0, -0.5, 2.5})
      for (int mode = 0; mode < 2; ++mode) {
        SetPowerMode(mode);
        const Affine64 single = Widen(AffinePow(m, u));
        const Affine64 wide = Pow(Widen(m), u, mode);
        EXPECT_LE(Relative(wide, single), 2e-6) << "matrix " << n << " u " << u;
      }
  }
}

TEST(AffinePow64, MatchesTheExactPowerBeyondFloatPrecision) {
  // A rotation by 0.1 rad with a scale of 1.5 and a translation, given in double: the double
  // entry meets the long-double power far below a float's rounding.
  const double c = std::cos(0.1), s = std::sin(0.1);
  const Affine64 m = Doubles({1.5 * c, 1.5 * s, 0, -1.5 * s, 1.5 * c, 0, 0, 0, 1.5, 3, -1, 2});
  for (double u : {0.25, 0.5, 2.0, -1.0}) {
    const Affine64 p = Pow(m, u, 0);
    const double su = std::pow(1.5, u), cu = std::cos(0.1 * u), snu = std::sin(0.1 * u);
    EXPECT_NEAR(p.m[0][0], su * cu, 1e-11) << u;
    EXPECT_NEAR(p.m[0][1], su * snu, 1e-11) << u;
    EXPECT_NEAR(p.m[2][2], su, 1e-11) << u;
  }
}

}  // namespace
