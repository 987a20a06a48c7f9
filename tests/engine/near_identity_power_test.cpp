// Powers of matrices within a small rotation of the identity, against the exact power of the
// float input. The relative matrix of two keys that share one rotation lands here, so every
// pure move of a controller depends on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "engine/eigenvalues.h"
#include "engine/power_facade.h"
#include "power_reference.h"

namespace {

Matrix3 Pow(const Matrix3& m, double u, int mode) {
  SetPowerMode(mode);
  return AffinePow(m, u);
}

// A rotation by `angle` about a random axis, rounded to float, with a random translation of
// up to 3 units in each coordinate.
Matrix3 SmallTurn(std::mt19937_64& rng, double angle) {
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(-3.0, 3.0);
  Point3 axis;
  axis.x = float(normal(rng));
  axis.y = float(normal(rng));
  axis.z = float(normal(rng));
  Matrix3 m = RotAngleAxisMatrix(axis, float(angle));
  m.flags = 0;
  for (float& t : m.m[3]) t = float(uniform(rng));
  return m;
}

constexpr double kExponents[] = {0.25, 0.5, 1.0, 2.0, -1.0, 10.0};

// The largest error relative to max(1, |entry|) over exponents up to 2 in size, and over 10.
struct Worst {
  double upToTwo = 0.0;
  double ten = 0.0;
};

Worst MeasureTurns(double angle, int count, unsigned seed) {
  std::mt19937_64 rng(seed);
  Worst worst;
  for (int n = 0; n < count; ++n) {
    const Matrix3 m = SmallTurn(rng, angle);
    const Homogeneous h = ToHomogeneous(m);
    for (double u : kExponents) {
      const double e = MaxRelativeError(Pow(m, u, n % 2), ReferencePow(h, u));
      double& slot = u == 10.0 ? worst.ten : worst.upToTwo;
      slot = std::isnan(e) ? INFINITY : std::max(slot, e);
    }
  }
  return worst;
}

// Worst errors measured over 200 turns per angle, both modes alternating, errors relative to
// max(1, |entry|): 1e-9 rad 9.8e-8 (|u| <= 2) and 1.3e-7 (u = 10); 1e-8: 1.1e-7, 1.1e-6;
// 1e-7: 3.6e-7, 1.1e-5; 1e-6: 1.4e-5, 1.1e-4; 1e-5: 2.6e-6, 1.1e-4; 1e-4: 1.9e-6, 9.4e-6;
// 1e-3: 1.2e-6, 5.6e-6; 1e-2: 1.6e-7, 4.4e-7. The bounds leave a margin of about 3. Near
// 1e-6 rad the imaginary parts meet the 1e-6 clean-up of the reduction and the decoupling,
// which sets the floor there; the larger figures at u = 10 are the same relative error on a
// translation ten times as long.
struct AngleBound {
  double angle;
  double upToTwo;
  double ten;
};
constexpr AngleBound kBounds[] = {
    {1e-9, 3e-7, 3e-6}, {1e-8, 3e-7, 3e-6}, {1e-7, 1e-6, 3e-5}, {1e-6, 4e-5, 3e-4},
    {1e-5, 8e-6, 3e-4}, {1e-4, 6e-6, 3e-5}, {1e-3, 4e-6, 2e-5}, {1e-2, 5e-7, 2e-6},
};

TEST(NearIdentityPower, SmallTurnsWithTranslationMatchTheExactPower) {
  for (const AngleBound& b : kBounds) {
    const Worst w = MeasureTurns(b.angle, 100, 4242);
    EXPECT_LE(w.upToTwo, b.upToTwo) << "angle " << b.angle;
    EXPECT_LE(w.ten, b.ten) << "angle " << b.angle;
  }
}

TEST(NearIdentityPower, ReportedInputsKeepTheirTranslation) {
  const Matrix3 inputs[] = {
      // Within 1e-6 rad of the identity: the translation was lost outright.
      MatrixFromElements({1, 4.55005367e-09f, 9.55405639e-08f, -4.55004301e-09f, 1,
                          -1.10540334e-07f, -9.55405639e-08f, 1.10540334e-07f, 1, -1.64211905f,
                          3.94043612f, 2.41933799f}),
      // A scaled Jordan block of size 3 with a translation.
      MatrixFromElements({1.02736831f, 0.549506247f, 0, 0, 1.02736831f, -0.374629736f, 0, 0,
                          1.02736831f, -9.15473461f, 3.54858923f, 9.46942043f}),
  };
  for (const Matrix3& m : inputs) {
    EXPECT_TRUE(SolvesAboutTheMean(m));
    EXPECT_LE(MaxRelativeError(Pow(m, 1.0, 0), m), 1e-6);
    for (double u : kExponents)
      for (int mode = 0; mode < 2; ++mode)
        EXPECT_LE(MaxRelativeError(Pow(m, u, mode), ReferencePow(ToHomogeneous(m), u)), 1e-5)
            << "u " << u << " mode " << mode;
  }
}

// The largest relative difference between two results, against max(1, |entry|).
double Difference(const Matrix3& a, const Matrix3& b) {
  double worst = 0.0;
  for (int k = 0; k < 12; ++k) {
    const double x = a.m[k / 3][k % 3], y = b.m[k / 3][k % 3];
    worst = std::max(worst, std::fabs(x - y) / std::max(1.0, std::fabs(y)));
  }
  return worst;
}

TEST(NearIdentityPower, ResultsAreContinuousWhereTheShiftedSolveBegins) {
  // For turns about a few axes, find the angle where the shifted solve starts by bisection,
  // then compare the powers of the floats on either side: within a few float units.
  const Point3 axes[] = {{1, 0, 0}, {0.3f, -0.5f, 0.8f}, {-2, 1, 0.5f}};
  for (const Point3& axis : axes) {
    auto turn = [&](float angle) {
      Matrix3 m = RotAngleAxisMatrix(axis, angle);
      m.flags = 0;
      m.SetTrans(Point3(1.5f, -2.0f, 0.5f));
      return m;
    };
    float inside = 1e-3f, outside = 1e-1f;
    ASSERT_TRUE(SolvesAboutTheMean(turn(inside)));
    ASSERT_FALSE(SolvesAboutTheMean(turn(outside)));
    while (std::nextafter(inside, outside) != outside) {
      const float mid = inside + (outside - inside) / 2;
      if (mid == inside || mid == outside) break;
      (SolvesAboutTheMean(turn(mid)) ? inside : outside) = mid;
    }
    for (double u : {0.5, 2.0, -1.0})
      for (int mode = 0; mode < 2; ++mode)
        EXPECT_LE(Difference(Pow(turn(inside), u, mode), Pow(turn(outside), u, mode)), 2e-6)
            << "angle " << inside << " u " << u;
  }
}

}  // namespace
