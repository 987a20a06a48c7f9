#include "engine/power_facade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/testing.h"
#include "hard_matrices.h"
#include "power_reference.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const float kRoot2 = std::sqrt(2.0f);
// A few units in the last place of a float, relative to max(1, |entry|).
constexpr double kFloatRounding = 4e-7;

Matrix3 Pow(const Matrix3& m, double u, int mode) {
  SetPowerMode(mode);
  return AffinePow(m, u);
}

// Used in failure messages only; std::to_string prints six decimals, so smaller differences do not
// show in it.
std::string Describe(const Matrix3& m) {
  std::string s;
  for (int r = 0; r < 4; ++r) {
    s += r == 0 ? "(" : " (";
    for (int c = 0; c < 3; ++c) s += (c ? ", " : "") + std::to_string(m.m[r][c]);
    s += ")";
  }
  return s;
}

struct StatedCase {
  const char* name;
  Matrix3 input;
  double u;
  int mode;
  Matrix3 expected;
};

const Matrix3 kIdentity = MatrixFromElements({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
// Its two eigenvalues -1 have no real square root. Mode 0 takes them together as a turn by 180
// degrees and gives 90 degrees at u = 0.5; mode 1 keeps only the real part of each root i, which
// is 0.
const Matrix3 kHalfTurnZ = MatrixFromElements({-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0});
const Matrix3 kQuarterTurnZ = MatrixFromElements({0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0});

TEST(AffinePow, StatedResults) {
  const float c45 = std::cos(float(kPi / 4));
  // Some expected values by hand: the half turn about p = (1, 0, 0) becomes a quarter turn about
  // p, with translation p - p * R = (1, 0, 0) - (0, -1, 0) = (1, 1, 0). A point reflection has
  // three eigenvalues -1, so in mode 0 one is left without a partner and becomes 0, as the single
  // one of a mirror does in both modes.
  const StatedCase cases[] = {
      {"identity to 0.5", kIdentity, 0.5, 0, kIdentity},
      {"identity to -2", kIdentity, -2.0, 1, kIdentity},
      {"identity to 3", kIdentity, 3.0, 0, kIdentity},
      {"translation to 0.5", MatrixFromElements({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3}), 0.5, 0,
       MatrixFromElements({1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 1, 1.5})},
      {"scale 4 to 0.5", MatrixFromElements({4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0}), 0.5, 0,
       MatrixFromElements({2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0})},
      {"scale 4 to -1", MatrixFromElements({4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0}), -1.0, 0,
       MatrixFromElements({0.25, 0, 0, 0, 0.25, 0, 0, 0, 0.25, 0, 0, 0})},
      {"quarter turn to 0.5", kQuarterTurnZ, 0.5, 0,
       MatrixFromElements({c45, c45, 0, -c45, c45, 0, 0, 0, 1, 0, 0, 0})},
      {"quarter turn to 1", kQuarterTurnZ, 1.0, 1, kQuarterTurnZ},
      {"half turn, mode 0", kHalfTurnZ, 0.5, 0,
       MatrixFromElements({0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0})},
      {"half turn, mode 1", kHalfTurnZ, 0.5, 1,
       MatrixFromElements({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0})},
      {"half turn about (1, 0, 0)", MatrixFromElements({-1, 0, 0, 0, -1, 0, 0, 0, 1, 2, 0, 0}), 0.5,
       0, MatrixFromElements({0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0})},
      {"point reflection", MatrixFromElements({-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0}), 0.5, 0,
       MatrixFromElements({0, -1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"mirror, mode 0", MatrixFromElements({-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}), 0.5, 0,
       MatrixFromElements({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})},
      {"mirror, mode 1", MatrixFromElements({-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}), 0.5, 1,
       MatrixFromElements({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})},
      {"singular scale", MatrixFromElements({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), 0.5, 0,
       MatrixFromElements({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
      {"negative Jordan block", MatrixFromElements({-2, 1, 0, 0, -2, 0, 0, 0, 1, 0, 0, 0}), 0.5, 0,
       MatrixFromElements({0, -kRoot2, 0, kRoot2, -kRoot2 / 4, 0, 0, 0, 1, 0, 0, 0})},
  };
  for (const StatedCase& c : cases) {
    const Matrix3 result = Pow(c.input, c.u, c.mode);
    EXPECT_LE(MaxRelativeError(result, c.expected), kFloatRounding)
        << c.name << ": " << Describe(result);
  }
}

// Below 180 degrees the eigenvalues are a complex pair and not negative, so both modes must agree.
// The turn may pass 180 degrees: 1.7 * 179.5 = 305.15.
TEST(AffinePow, RotationsAboutEachAxisTurnByTheExponentTimesTheAngle) {
  const Point3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double degrees[] = {0.5, 10, 30, 90, 150, 179.5};
  const double exponents[] = {0.25, 0.5, 1.0, 1.7, -0.5};
  for (const Point3& axis : axes) {
    for (const double angle : degrees) {
      const double radians = angle * kPi / 180.0;
      const Matrix3 rotation = RotAngleAxisMatrix(axis, float(radians));
      for (const double u : exponents) {
        for (const int mode : {0, 1}) {
          const Matrix3 result = Pow(rotation, u, mode);
          // Float rounding of the input rotation moves its exact power by about 1e-7.
          EXPECT_LE(MaxRelativeError(result, RotAngleAxisMatrix(axis, float(u * radians))), 1e-6)
              << "axis " << axis.x << axis.y << axis.z << " angle " << angle << " u " << u
              << " mode " << mode << ": " << Describe(result);
        }
      }
    }
  }
}

// Eigenvalues with imaginary parts between 1e-6 and 1e-4 are genuine when the cubic resolves
// them: the rotation they stand for must be powered as a rotation.
TEST(AffinePow, SmallResolvedImaginaryPartsArePoweredAsRotations) {
  struct Case {
    const char* name;
    Matrix3 input;
    double u;
  };
  // In the first case the eigenvalues are about 1 ± 1e-4 i, and the square turns by 2e-4 rad.
  // Dropping the imaginary parts would lose that turn, an error 400 times the tolerance of 5e-7.
  const Case cases[] = {
      {"1e-4 rad from 0 deg",
       MatrixFromElements({1, 9.99999975e-05f, 0, -9.99999975e-05f, 1, 0, 0, 0, 1, 3, -4, 5}), 2.0},
      {"1e-4 rad from 180 deg",
       MatrixFromElements({-1, 4.99999987e-05f, 0, -4.99999987e-05f, -1, 0, 0, 0, 1, 3, -4, 5}),
       0.5},
      {"shear 1e-8 from a double eigenvalue",
       MatrixFromElements(
           {-0.173648179f, 0.98480773f, 0, -1.3986994f, 2.17364812f, 0, 0, 0, 1, 3, -4, 5}),
       1.5},
  };
  for (const Case& c : cases) {
    const Homogeneous exact = ReferencePow(ToHomogeneous(c.input), c.u);
    for (const int mode : {0, 1}) {
      const Matrix3 result = Pow(c.input, c.u, mode);
      EXPECT_LE(MaxRelativeError(result, exact), 5e-7)
          << c.name << ", mode " << mode << ": " << Describe(result);
    }
  }
}

// The mode-0 power of [[lambda, x], [0, lambda]] (rows, lambda < 0): a rotation by pi u scaled
// by |lambda|^u, composed with the linearly interpolated shear.
Matrix3 BoundedNegativeShearPow(double lambda, double x, double u) {
  // The matrix is lambda * (I + N) with N holding x / lambda above the diagonal. N * N = 0, so (I
  // + N)^u = I + u * N, which gives f. For lambda = -2, x = 1, u = 0.5: c = 0, s = 1, r = 1.41421,
  // f = -0.25, and the rows are (0, -1.41421) and (1.41421, -0.35355). At u = 1 it gives the input
  // back.
  const double c = std::cos(kPi * u), s = std::sin(kPi * u);
  const double r = std::pow(-lambda, u), f = u * x / lambda;
  return MatrixFromElements({float(r * c), float(r * (c * f - s)), 0, float(r * s),
                             float(r * (s * f + c)), 0, 0, 0, 1, 0, 0, 0});
}

TEST(AffinePow, NegativeJordanPairStaysBoundedAsTheLinkShrinks) {
  for (const double link : {1.0, 0.01, 2e-6}) {
    const Matrix3 input = MatrixFromElements({-2, float(link), 0, 0, -2, 0, 0, 0, 1, 0, 0, 0});
    for (const double u : {0.0, 0.25, 0.5, 1.0, 1.5, -0.5}) {
      const Matrix3 result = Pow(input, u, 0);
      EXPECT_LE(MaxRelativeError(result, BoundedNegativeShearPow(-2, float(link), u)),
                kFloatRounding)
          << "link " << link << " u " << u << ": " << Describe(result);
    }
    // Neither link may push an entry past sqrt(2), the size of the rotation terms at u = 0.5; the
    // shear term is only sqrt(2) * link / 4.
    const Matrix3 half = Pow(input, 0.5, 0);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_LE(std::fabs(half.m[r][c]), 1.41421354f);
  }
}

// The links lie on both sides of 1e-6. The kept one adds about -3.6e-7 to a diagonal entry and the
// dropped one adds 0, so the step stays within the tolerance.
TEST(AffinePow, NegativeJordanPairIsContinuousWhereTheCleanUpDropsTheLink) {
  const Matrix3 above = MatrixFromElements({-2, 1.02e-6f, 0, 0, -2, 0, 0, 0, 1, 0, 0, 0});
  const Matrix3 below = MatrixFromElements({-2, 0.98e-6f, 0, 0, -2, 0, 0, 0, 1, 0, 0, 0});
  EXPECT_LE(MaxRelativeError(Pow(above, 0.5, 0), Pow(below, 0.5, 0)), 1e-6);
}

TEST(AffinePow, HalfTurnWithShearFollowsTheRotationTimesTheShear) {
  const Matrix3 input = MatrixFromElements({-1, 0.5, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0});
  const Matrix3 result = Pow(input, 0.5, 0);
  // The tolerance lets cos(pi / 2), about 6e-17 in double, stand in for 0, but a single float step
  // in -1 or -0.25 fails.
  EXPECT_LE(
      MaxRelativeError(result, MatrixFromElements({0, -1, 0, 1, -0.25f, 0, 0, 0, 1, 0, 0, 0})),
      1e-16)
      << Describe(result);
}

// Float rounding leaves the half turn with shear 2.4e-16 off its double eigenvalue -1: the
// noise of the closed-form roots must not split the Jordan chain.
TEST(AffinePow, RoundedHalfTurnWithShearKeepsOneChain) {
  // The roots are -1 ± sqrt(0.5 * 2.45e-16), about 1.1e-8 apart from -1. Taken as two distinct
  // eigenvalues they have nearly parallel eigenvectors, and a power built on those would have huge
  // entries.
  const Matrix3 input = MatrixFromElements({-1, 0.5, 0, 2.4492937e-16f, -1, 0, 0, 0, 1, 0, 0, 0});
  for (const double u : {0.25, 0.5, 0.6366, 1.5, -0.5}) {
    const Matrix3 result = Pow(input, u, 0);
    // 5e-8 from the exact half turn with shear, plus the rounding of the result to float.
    EXPECT_LE(MaxRelativeError(result, BoundedNegativeShearPow(-1, 0.5, u)), 5e-8 + 6e-8)
        << "u " << u << ": " << Describe(result);
  }
  EXPECT_LE(MaxRelativeError(Pow(input, 1.0, 0), input), kFloatRounding);
}

// The homogeneous row adds another eigenvalue 1 to the double one, so shear and translation share
// a chain. The shear feeds x into y: the square's y translation is 2 * -8.0974 + 1.8281 * 1.2838 =
// -13.848. At u = 2 plain multiplication gives the exact answer.
TEST(AffinePow, ShearAboutADoubleEigenvalueCoupledThroughTheTranslationSquares) {
  const Matrix3 input = MatrixFromElements(
      {1, -1.28378677f, 0, 0, 1, 0, 0, 0, 0.937689781f, -1.8280853f, -8.09736538f, 8.23682117f});
  const Homogeneous h = ToHomogeneous(input);
  for (const int mode : {0, 1}) {
    const Matrix3 result = Pow(input, 2.0, mode);
    EXPECT_LE(MaxRelativeError(result, h * h), kFloatRounding)
        << "mode " << mode << ": " << Describe(result);
  }
}

// Two distinct negative eigenvalues 0.14 apart under a coupling of 0.5 turn as one coupled
// pair in mode 0: eliminating the coupling across the gap would scale the path by x / gap.
// The path stays of the order of the key and is a power where it can be checked exactly.
TEST(AffinePow, StronglyCoupledDistinctNegativePairStaysBounded) {
  const Matrix3 input = MatrixFromElements({-1, 0.5f, 0, 0.01f, -1, 0, 0, 0, 1, 0, 0, 0});
  for (int k = 0; k <= 40; ++k) {
    const Matrix3 result = Pow(input, k / 40.0, 0);
    for (int e = 0; e < 12; ++e) EXPECT_LT(std::fabs(result.m[e / 3][e % 3]), 1.1f) << k;
  }
  const Matrix3 squared = input * input;
  EXPECT_LE(MaxRelativeError(Pow(input, 1.0, 0), input), kFloatRounding);
  EXPECT_LE(MaxRelativeError(Pow(input, 2.0, 0), squared), kFloatRounding);
}

// The low three bits go even when the result is the identity again: 0x12 is 0x10 + 0x2, and only
// 0x10 stays.
TEST(AffinePow, ClearsTheIdentityBitsOfTheFlagsAndKeepsTheOthers) {
  Matrix3 source = kIdentity;
  source.flags = 0xabcd0007u;
  EXPECT_EQ(Pow(source, 0.5, 0).flags, 0xabcd0000u);
  source.flags = 0x00000012u;
  EXPECT_EQ(Pow(source, 2.0, 1).flags, 0x00000010u);
}

// The translation is divided by c = L + e^-L (L its length) before the core and multiplied
// by c after it.
TEST(AffinePow, ScalesTheTranslationAroundTheCore) {
  struct Case {
    Matrix3 input;
    double c;
  };
  const Case cases[] = {
      {MatrixFromElements({2, 0.5f, 0, 0, 1.5f, 0, 0.25f, 0, 0.5f, 6, 0, 8}),
       10.0 + std::exp(-10.0)},
      {MatrixFromElements({2, 0.5f, 0, 0, 1.5f, 0, 0.25f, 0, 0.5f, 0, 0, 0}), 1.0},
  };
  for (const Case& c : cases) {
    Matrix3 manual = c.input;
    for (float& t : manual.m[3]) t = float(double(t) / c.c);
    AffinePowCore(manual, 0.7, PowerMode::kRotateNegatives);
    for (float& t : manual.m[3]) t = float(c.c * double(t));

    Matrix3 scaled = c.input;
    SetPowerMode(0);
    AffinePowInPlace(scaled, 0.7);
    EXPECT_EQ(scaled, manual) << Describe(scaled) << " vs " << Describe(manual);
  }
}

// Deterministic uniform doubles in [lo, hi), independent of the standard library's
// distributions.
class Uniform {
 public:
  explicit Uniform(uint32_t seed) : engine_(seed) {}
  // The standard fixes the numbers mt19937 yields but not how its distributions use them. Dividing
  // by 2^32 maps a draw to [0, 1).
  double operator()(double lo, double hi) { return lo + (hi - lo) * (engine_() / 4294967296.0); }

 private:
  std::mt19937 engine_;
};

// R U R^T with U upper triangular: real positive eigenvalues at least 0.3 apart and 0.3 from
// the homogeneous eigenvalue 1, so that the eigenbasis stays well conditioned.
Matrix3 RandomPositiveMatrix(Uniform& rand) {
  // Four random numbers scaled to length 1 form a unit quaternion, from which R below is a pure
  // rotation.
  double q[4];
  double norm = 0.0;
  for (double& x : q) {
    x = rand(-1, 1);
    norm += x * x;
  }
  norm = std::sqrt(norm);
  for (double& x : q) x /= norm;
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  const double R[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                          {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                          {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  // The ranges leave gaps of 0.6 and 0.3 between each other and 0.3 on either side of 1. The swap
  // below varies where the smallest one stands.
  double diagonal[3] = {rand(0.3, 0.7), rand(1.3, 1.6), rand(1.9, 2.5)};
  std::swap(diagonal[0], diagonal[int(rand(0, 3))]);
  double U[3][3] = {};
  for (int i = 0; i < 3; ++i) {
    U[i][i] = diagonal[i];
    for (int j = i + 1; j < 3; ++j) U[i][j] = rand(-0.5, 0.5);
  }
  Matrix3 m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      // Multiplying by R on one side and its transpose on the other keeps the eigenvalues, which
      // for a triangular U are its diagonal.
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) sum += R[i][k] * U[k][l] * R[j][l];
      m.m[i][j] = float(sum);
    }
  for (float& t : m.m[3]) t = float(rand(-3, 3));
  return m;
}

TEST(AffinePow, PropertiesOnRandomMatricesWithPositiveEigenvalues) {
  // Float rounding (6e-8 relative) of the input and of each result, amplified by the
  // condition of the eigenbasis (below 10 for these matrices) and by up to three rounded
  // factors in the product check.
  constexpr double kTolerance = 2e-6;
  Uniform rand(20260101);
  for (int n = 0; n < 300; ++n) {
    const Matrix3 m = RandomPositiveMatrix(rand);
    // With positive eigenvalues the mode makes no difference, so alternating it covers both
    // against the same expectations.
    const int mode = n % 2;
    const double u = rand(-1.5, 1.5), v = rand(-1.5, 1.5);
    EXPECT_LE(MaxRelativeError(Pow(m, 0.0, mode), kIdentity), kTolerance) << Describe(m);
    EXPECT_LE(MaxRelativeError(Pow(m, 1.0, mode), m), kTolerance) << Describe(m);
    EXPECT_LE(MaxRelativeError(Pow(m, u, mode), ReferencePow(ToHomogeneous(m), u)), kTolerance)
        << Describe(m) << " u " << u;
    const Matrix3 product = Pow(m, u, mode) * Pow(m, v, mode);
    EXPECT_LE(MaxRelativeError(product, Pow(m, u + v, mode)), kTolerance)
        << Describe(m) << " u " << u << " v " << v;
  }
}

TEST(AffinePow, NonFiniteInputStillWritesAResult) {
  const float nan = std::nanf("");
  const float inf = INFINITY;
  const Matrix3 inputs[] = {
      MatrixFromElements({nan, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}),
      MatrixFromElements({1, 0, 0, 0, 1, 0, 0, 0, 1, nan, 0, 0}),
      MatrixFromElements({inf, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}),
      MatrixFromElements({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -inf, 0}),
      MatrixFromElements({-inf, inf, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0}),
      MatrixFromElements({nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan}),
      MatrixFromElements({3e38f, -3e38f, 0, 3e38f, 3e38f, 0, 0, 0, 3e38f, 3e38f, 0, 0}),
  };
  for (const Matrix3& input : inputs) {
    for (const double u : {0.5, -1.0, 0.0, double(nan), double(inf)}) {
      for (const int mode : {0, 1}) {
        Matrix3 source = input;
        source.flags = 0x100u | Matrix3::IDENT_BITS;
        const Matrix3 result = Pow(source, u, mode);
        EXPECT_EQ(result.flags, 0x100u);
      }
    }
  }
}

// NaN and infinity fail the isfinite test, so neither reaches the accuracy checks.
bool AllFiniteAndModerate(const Matrix3& m) {
  for (const auto& row : m.m)
    for (const float x : row)
      if (!std::isfinite(x) || std::fabs(x) > 1e6f) return false;
  return true;
}

TEST(AffinePow, HardMatricesPowerToTheirEndPoints) {
  for (const hard::Case& c : hard::Table()) {
    for (const int mode : {0, 1}) {
      for (const double u : {0.0, 0.5, 1.0, -1.0, 2.5, double(NAN)}) {
        Matrix3 source = c.m;
        source.flags = 0x40u | Matrix3::POS_IDENT;
        const Matrix3 result = Pow(source, u, mode);
        EXPECT_EQ(result.flags, 0x40u) << c.name;
      }
      if (!AllFiniteAndModerate(c.m)) continue;
      EXPECT_LE(MaxRelativeError(Pow(c.m, 0.0, mode), kIdentity), 1e-6) << c.name;
      // A rotation too small to resolve is a triple root of the closed-form cubic, whose
      // roots carry noise of about eps^(1/3) = 6e-6 onto the diagonal.
      EXPECT_LE(MaxRelativeError(Pow(c.m, 1.0, mode), c.m), 1e-5) << c.name;
    }
  }
}

TEST(AffinePow, RandomAffineMatricesPowerToTheirEndPoints) {
  hard::RandomAffine random(7);
  for (int n = 0; n < 400; ++n) {
    const Matrix3 m = random.Next();
    for (const int mode : {0, 1}) {
      // The powers 0 and 1 are known without a reference and are the same in both modes, whatever
      // the signs of the eigenvalues.
      EXPECT_LE(MaxRelativeError(Pow(m, 0.0, mode), kIdentity), 1e-6) << Describe(m);
      EXPECT_LE(MaxRelativeError(Pow(m, 1.0, mode), m), 1e-6) << Describe(m);
    }
  }
}

}  // namespace
