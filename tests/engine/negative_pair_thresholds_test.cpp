// Mode 0 raises a negative pair one way when its coupling is weak and another when it is
// strong, a complex pair next to -1 one way when it is near the axis and another when it is
// not, caps how oblique such a pair's plane may be, and reads a tiny imaginary part as zero:
// across every such switch the power must be continuous. The switch itself cannot be
// seen from outside, so each family is bisected to adjacent doubles across the point where
// the switch sits analytically, keeping the half whose ends differ more: a jump there is
// followed down, while a smooth change shrinks with the interval.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/power_facade.h"
#include "exact_turns.h"

namespace {

// A jump of this much of the result's size is a visible pop in an animation.
constexpr double kJumpTolerance = 1e-4;
// Relative half-width of the bracket: far wider than the rounding of the switch's position,
// far narrower than any smooth change of 1e-4 of the result.
constexpr double kBracket = 1e-8;
// The axis the complex pairs' planes are turned about.
const long double kPlaneAxis[3] = {1 / std::sqrt(14.0L), 2 / std::sqrt(14.0L),
                                   3 / std::sqrt(14.0L)};

double Difference(const Affine64& a, const Affine64& b) {
  double worst = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(a.m[r][c] - b.m[r][c]));
  return std::isnan(worst) ? INFINITY : worst;
}

struct Jump {
  double p, q;      // adjacent doubles
  double size;      // the largest entry of the result at p
  double distance;  // between the results at p and q
};

Jump BisectForJump(const std::function<Affine64(double)>& f, double lo, double hi) {
  Affine64 flo = f(lo), fhi = f(hi);
  for (;;) {
    const double mid = lo + 0.5 * (hi - lo);
    if (mid <= lo || mid >= hi) break;
    const Affine64 fmid = f(mid);
    if (Difference(flo, fmid) >= Difference(fmid, fhi)) {
      hi = mid;
      fhi = fmid;
    } else {
      lo = mid;
      flo = fmid;
    }
  }
  return {lo, hi, LargestElement(flo), Difference(flo, fhi)};
}

exact::Linear3 Diagonal(double a, double b, double c) {
  exact::Linear3 j;
  j.a[0][0] = a;
  j.a[1][1] = b;
  j.a[2][2] = c;
  return j;
}

// Two coupled negative eigenvalues -1 - gap and -1 on the xy plane, the second basis vector
// sheared by 0.5 along the first (whose eigenvalue is -1 - gap), the third eigenvalue 0.5 on
// an oblique axis. In the plane's orthonormal axes the coupling is x + 0.5 gap; the pair
// switches from decoupled to kept coupled where that is twice the gap: x = 1.5 gap.
Affine64 CoupledNegatives(double gap, double x) {
  exact::Linear3 j = Diagonal(-1.0 - gap, -1.0, 0.5);
  j.a[0][1] = x;
  exact::Linear3 basis = Diagonal(1, 1, 1);
  basis.a[0][1] = 0.5;
  basis.a[0][2] = 0.3;
  basis.a[1][2] = -0.4;
  const double none[3] = {0, 0, 0};
  return exact::SimilarInColumns(basis, j, none);
}

// The complex pair a +- i eps in a plane turned out of the axes, its basis (b0, shear b0 +
// b1) oblique; third eigenvalue 0.5, and a translation. The pair turns points along ellipses
// whose axes' ratio kappa has sqrt(kappa) - 1 / sqrt(kappa) = shear, so the plane's
// obliqueness c = (kappa - 1 / kappa) / 2 is shear sqrt(shear^2 + 4) / 2.
Affine64 ComplexPair(double a, double eps, double shear) {
  exact::Linear3 j = Diagonal(a, a, 0.5);
  j.a[0][1] = eps;
  j.a[1][0] = -eps;
  const double t[3] = {0.5, -1, 2};
  return exact::SimilarInColumns(exact::ShearedTurnedBasis(kPlaneAxis, 1.0L, shear), j, t);
}

std::string Named(const char* format, double x) {
  char name[128];
  std::snprintf(name, sizeof name, format, x);
  return name;
}

struct Family {
  std::string name;
  std::function<Affine64(double, double)> at;  // (parameter, u)
  double threshold;
};

constexpr double kNearNegative = 1e-2;  // eps / |a| below which a pair counts as near -1
// Imaginary parts below this read as zero where the eigenvalues are resolved well above
// rounding, as these are.
constexpr double kImagZero = 1e-6;

// The shear at which the plane's obliqueness c reaches the cap 2 / (1 - r / 1e-2) of a pair
// with r = eps / |a|: the root of shear^2 (shear^2 + 4) = 4 cap^2.
double ShearAtTheCap(double r) {
  const double cap = 2.0 / (1.0 - r / kNearNegative);
  return std::sqrt(2.0 * (std::sqrt(1.0 + cap * cap) - 1.0));
}

std::vector<Family> Families() {
  std::vector<Family> families;
  for (const double gap : {1e-2, 1e-3})
    families.push_back(
        {Named("coupled negatives %g apart, coupling", gap),
         [gap](double x, double u) { return AffinePow(CoupledNegatives(gap, x), u); }, 1.5 * gap});
  for (const double a : {-1.0, -2.5})
    families.push_back(
        {Named("complex pair at %g, imaginary part", a),
         [a](double eps, double u) { return AffinePow(ComplexPair(a, eps, 3.0), u); },
         kNearNegative * -a});
  for (const double r : {1e-3, 5e-3})
    families.push_back(
        {Named("complex pair %g from -1, shear", r),
         [r](double shear, double u) { return AffinePow(ComplexPair(-1.0, r, shear), u); },
         ShearAtTheCap(r)});
  return families;
}

TEST(NegativePairThresholds, PowersAreContinuousAcrossEachSwitchToAdjacentDoubles) {
  SetPowerMode(0);
  for (const Family& family : Families())
    for (const double u : {0.5, 0.3}) {
      SCOPED_TRACE(family.name + Named(" across %.9g", family.threshold) + Named(", u %g", u));
      const Jump jump =
          BisectForJump([&](double p) { return family.at(p, u); },
                        family.threshold * (1.0 - kBracket), family.threshold * (1.0 + kBracket));
      EXPECT_LE(jump.distance, kJumpTolerance * jump.size)
          << "between " << Named("%.17g", jump.p) << " and " << Named("%.17g", jump.q);
    }
}

// The eigenvectors of a pair 2e-6 apart carry errors of about 1e-7.
constexpr double kTurnTolerance = 1e-6;

// Below 1e-6 a pair's imaginary part reads as zero: the pair is an exact half turn, which
// turns as well one way as the other, so its sense may differ from the principal one just
// above. Either way the power stays a turn of the pair's plane, scaled by |z|^u, with the
// third eigenvalue's power on its own axis.
TEST(NegativePairThresholds, APairReadAsAHalfTurnStillTurnsItsPlaneRigidly) {
  SetPowerMode(0);
  const exact::Linear3 basis = exact::ShearedTurnedBasis(kPlaneAxis, 1.0L, 0.0L);
  for (const double eps : {0.5 * kImagZero, 0.999 * kImagZero, 1.001 * kImagZero, 2 * kImagZero})
    for (const double u : {0.3, 0.5}) {
      SCOPED_TRACE(Named("eps %g", eps) + Named(", u %g", u));
      const exact::Linear3 columns =
          exact::Transposed(exact::LinearPart(AffinePow(ComplexPair(-1.0, eps, 0.0), u)));
      // The power in the pair's orthonormal basis: [[c, s, 0], [-s, c, 0], [0, 0, 0.5^u]].
      const exact::Linear3 n = exact::Transposed(basis) * columns * basis;
      const long double scale = std::pow(1.0L + eps * eps, u / 2.0L);
      EXPECT_NEAR(double(n.a[0][0] * n.a[0][0] + n.a[1][0] * n.a[1][0]), double(scale * scale),
                  kTurnTolerance);
      EXPECT_NEAR(double(n.a[0][0] - n.a[1][1]), 0.0, kTurnTolerance);
      EXPECT_NEAR(double(n.a[0][1] + n.a[1][0]), 0.0, kTurnTolerance);
      for (const auto& [r, c] : {std::pair{0, 2}, {1, 2}, {2, 0}, {2, 1}})
        EXPECT_NEAR(double(n.a[r][c]), 0.0, kTurnTolerance) << r << ", " << c;
      EXPECT_NEAR(double(n.a[2][2]), std::pow(0.5, u), kTurnTolerance);
    }
}

}  // namespace
