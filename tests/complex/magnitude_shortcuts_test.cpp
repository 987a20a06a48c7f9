// The shortcuts that compare magnitudes without hypot must answer as the plain comparisons
// of Abs values do, for every input: near ties, at thresholds, with NaN, infinite, subnormal
// and huge parts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "complex/magnitude_tests.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double Hypot(const Complex& z) {
  return std::hypot(z.re, z.im);
}

// Hand-picked values: zeros of both signs, subnormals, thresholds and their neighbours,
// values whose squares overflow or underflow, infinities and NaN.
std::vector<double> EdgeValues() {
  std::vector<double> v = {0.0,
                           -0.0,
                           5e-324,
                           -5e-324,
                           1e-310,
                           1e-200,
                           1e-160,
                           1e-12,
                           1e-6,
                           std::nextafter(1e-6, 0.0),
                           std::nextafter(1e-6, 1.0),
                           6e-7,
                           8e-7,
                           0.5,
                           1.0,
                           -1.0,
                           3.0,
                           4.0,
                           1e150,
                           1e160,
                           1e300,
                           -1e300,
                           kInf,
                           -kInf,
                           kNaN};
  return v;
}

std::vector<Complex> EdgeComplexes() {
  std::vector<Complex> out;
  for (double re : EdgeValues())
    for (double im : EdgeValues()) out.push_back({re, im});
  // Magnitudes exactly at or next to the thresholds: (3, 4) scaled, and rotations of 1e-6.
  for (double t : {1e-12, 1e-6}) {
    out.push_back({3.0 * t / 5.0, 4.0 * t / 5.0});
    out.push_back({std::nextafter(3.0 * t / 5.0, 1.0), 4.0 * t / 5.0});
    out.push_back({t * std::cos(0.3), t * std::sin(0.3)});
  }
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), exponent(-60.0, 10.0);
  for (int i = 0; i < 20000; ++i) {
    const double scale = std::pow(10.0, exponent(rng));
    const double re = unit(rng) * scale;
    const double im = (i % 3 == 0 ? 0.0 : unit(rng)) * scale;
    out.push_back({re, im});
  }
  return out;
}

TEST(MagnitudeShortcuts, AbsIsHypotBitForBit) {
  for (const Complex& z : EdgeComplexes()) {
    const double a = Abs(z), h = Hypot(z);
    EXPECT_TRUE(std::memcmp(&a, &h, sizeof a) == 0 || (std::isnan(a) && std::isnan(h)))
        << z.re << " " << z.im;
  }
}

TEST(MagnitudeShortcuts, ThresholdTestsAgreeWithAbs) {
  for (const Complex& z : EdgeComplexes()) {
    for (double t : {1e-12, 1e-6, 1e-4, 0.5, 1e-200, 1e200}) {
      EXPECT_EQ(MagnitudeBelow(z, t), IsBelow(Hypot(z), t)) << z.re << " " << z.im << " " << t;
      EXPECT_EQ(MagnitudeAbove(z, t), IsAbove(Hypot(z), t)) << z.re << " " << z.im << " " << t;
    }
    EXPECT_EQ(MagnitudeZeroOrNaN(z), EqualOrNaN(Hypot(z), 0.0)) << z.re << " " << z.im;
    EXPECT_EQ(MagnitudeIsNaN(z), std::isnan(Hypot(z))) << z.re << " " << z.im;
  }
}

TEST(MagnitudeShortcuts, OrderOfTwoMagnitudesAgreesWithAbs) {
  const std::vector<Complex> all = EdgeComplexes();
  std::vector<Complex> some(all.begin(), all.begin() + 700);
  // Pairs of equal magnitude in different directions, and neighbours of each.
  some.push_back({3.0, 4.0});
  some.push_back({4.0, 3.0});
  some.push_back({5.0, 0.0});
  some.push_back({std::nextafter(5.0, 6.0), 0.0});
  for (const Complex& a : some) {
    for (const Complex& b : some) {
      EXPECT_EQ(MagnitudeLess(a, b), IsBelow(Hypot(a), Hypot(b)))
          << a.re << " " << a.im << " vs " << b.re << " " << b.im;
      EXPECT_EQ(MagnitudeGreater(a, b), IsAbove(Hypot(a), Hypot(b)))
          << a.re << " " << a.im << " vs " << b.re << " " << b.im;
    }
  }
}

}  // namespace
