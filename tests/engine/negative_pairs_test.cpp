// Powers of matrices with a pair of negative eigenvalues, or a complex pair next to the
// negative axis: turns near a half turn, flips with a squash and a shear, coupled pairs.
// Mode 0 must turn such a pair rigidly and boundedly; mode 1 keeps the principal power.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/power_facade.h"
#include "exact_turns.h"
#include "power_reference.h"

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
// Rigidity and distance from the exact path, relative to max(1, |entry|).
constexpr double kTolerance = 1e-5;
constexpr double kExponents[] = {0.25, 0.5, 0.8, 1.6};

Matrix3 Pow(const Matrix3& m, double u, int mode) {
  SetPowerMode(mode);
  return AffinePow(m, u);
}

Affine64 Pow(const Affine64& m, double u, int mode) {
  SetPowerMode(mode);
  return AffinePow(m, u);
}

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

struct Axis {
  std::string name;
  long double n[3];
};

std::vector<Axis> TurnAxes() {
  std::vector<Axis> axes = {{"z", {0, 0, 1}}, {"(1, 1, 0)", {1, 1, 0}}, {"(1, 2, 3)", {1, 2, 3}}};
  std::mt19937 rng(2323);
  for (int k = 0; k < 3; ++k) {
    Axis a{"random " + std::to_string(k), {}};
    for (long double& e : a.n) e = 2.0L * (rng() / 4294967296.0L) - 1.0L;
    axes.push_back(a);
  }
  for (Axis& a : axes) {
    const long double length = std::sqrt(a.n[0] * a.n[0] + a.n[1] * a.n[1] + a.n[2] * a.n[2]);
    for (long double& e : a.n) e /= length;
  }
  return axes;
}

struct HalfTurn {
  std::string name;
  double delta;  // the key turns by pi - delta
  Matrix3 key;
};

// Turns by pi - delta about each axis, rounded to float, once plain and once with a uniform
// scale and a translation.
std::vector<HalfTurn> HalfTurns() {
  struct Placement {
    long double scale;
    float t[3];
  };
  const Placement placements[] = {{1.0L, {0, 0, 0}}, {2.5L, {1.5f, -2.0f, 0.75f}}};
  std::vector<HalfTurn> turns;
  for (const Axis& axis : TurnAxes())
    for (const double delta : {0.0, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3})
      for (const Placement& p : placements) {
        exact::Linear3 rows = exact::TurnRows(axis.n, kPi - delta);
        for (auto& row : rows.a)
          for (long double& e : row) e *= p.scale;
        char name[96];
        std::snprintf(name, sizeof name, "about %s by pi - %g, scale %g", axis.name.c_str(), delta,
                      double(p.scale));
        turns.push_back({name, delta, exact::Rounded(rows, p.t)});
      }
  return turns;
}

// Within this of a half turn the two ways round differ in length by less than the tolerance
// over a unit exponent, and a float key cannot say which one it means: either is a path.
constexpr long double kEitherWayBelow = 0.5L * kTolerance;

struct TurnErrors {
  double rigidity = 0.0;
  double path = 0.0;
};

TurnErrors MeasureMode0(const Matrix3& key) {
  const exact::AxisAngle turn = exact::RepresentedTurn(exact::LinearPart(key));
  const long double volume = std::fabs(exact::Det(exact::LinearPart(key)));
  const bool eitherWay = kPi - turn.angle < kEitherWayBelow;
  TurnErrors worst;
  for (const double u : kExponents) {
    const Matrix3 r = Pow(key, u, 0);
    const double rigidity = exact::RigidityError(r, std::pow(volume, u / 3.0L));
    double path = MaxRelativeError(r, exact::ScrewPath(key, turn, u));
    if (eitherWay)
      path =
          std::min(path, MaxRelativeError(r, exact::ScrewPath(key, exact::OtherWayRound(turn), u)));
    worst.rigidity = std::max(worst.rigidity, std::isnan(rigidity) ? INFINITY : rigidity);
    worst.path = std::max(worst.path, path);
  }
  return worst;
}

// Mode 0 turns by u times the turn the rounded key stands for, not by the principal power
// of the rounded key: that bends by about 3e-8 / delta near a half turn.
TEST(NegativePairs, TurnsNearAHalfTurnFollowTheTurnTheKeyStandsForInMode0) {
  for (const HalfTurn& c : HalfTurns()) {
    SCOPED_TRACE(c.name);
    const TurnErrors e = MeasureMode0(c.key);
    EXPECT_LE(e.rigidity, kTolerance);
    EXPECT_LE(e.path, kTolerance);
  }
}

// The engine reads entries below 1e-6 in magnitude as float noise on a zero; near the
// negative axis, where the principal power moves by about an entry's change over delta, a
// key holding such entries has no principal power mode 1 can follow to 1e-5 (the half turns
// about (1, 1, 0) hold delta^2 / 4 on the diagonal).
bool HoldsEntriesBelowTheNoiseFloor(const Matrix3& key) {
  for (const auto& row : key.m)
    for (const float e : row)
      if (e != 0.0f && std::fabs(e) < 1e-6f) return true;
  return false;
}

// Mode 1 keeps the principal power wherever the key's pair is resolved as complex; closer to
// a half turn the principal power of a float key is not defined to float precision.
TEST(NegativePairs, TurnsNearAHalfTurnFollowThePrincipalPowerInMode1) {
  for (const HalfTurn& c : HalfTurns()) {
    if (c.delta < 1e-5 || HoldsEntriesBelowTheNoiseFloor(c.key)) continue;
    SCOPED_TRACE(c.name);
    const Homogeneous exact = ToHomogeneous(c.key);
    for (const double u : kExponents)
      EXPECT_LE(MaxRelativeError(Pow(c.key, u, 1), ReferencePow(exact, u)), kTolerance) << u;
  }
}

bool SameBits(const Matrix3& a, const Matrix3& b) {
  return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

// An exact half turn about z turns the plane of the frame's own x and y axes, a basis
// orthonormal to the bit: its results are today's, recorded bit for bit, and stay so.
TEST(NegativePairs, ExactHalfTurnAboutZKeepsItsResults) {
  const Matrix3 plain = MatrixFromElements({-1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0});
  const Matrix3 placed = MatrixFromElements({-4, 0, 0, 0, -4, 0, 0, 0, 4, 2, -6, 1});
  // Today's results at u = 0.5, recorded.
  const float c = 0x1.1a6264p-54f;  // cos(pi / 2) in double, rounded to float
  const Matrix3 plainHalf = MatrixFromElements({c, -1, 0, 1, c, 0, 0, 0, 1, 0, 0, 0});
  const Matrix3 placedHalf =
      MatrixFromElements({0x1.1a6264p-53f, -2, 0, 2, 0x1.1a6264p-53f, 0, 0, 0, 2, 0x1.666668p+1f,
                          -0x1.99999ap-2f, 0x1.555554p-2f});
  EXPECT_TRUE(SameBits(Pow(plain, 0.5, 0), plainHalf));
  EXPECT_TRUE(SameBits(Pow(placed, 0.5, 0), placedHalf));
}

// Identity to Rz(pi) x squash x shear, and the same with an oblique half turn: two close
// negative eigenvalues (or a complex pair next to -1) under a strong coupling.
TEST(NegativePairs, FlipsWithASquashAndAShearStayBounded) {
  struct Flip {
    const char* axisName;
    long double axis[3];
    float squash, shear;
  };
  const long double r14 = std::sqrt(14.0L);
  const Flip flips[] = {{"z", {0, 0, 1}, 0.99f, 0.3f},
                        {"z", {0, 0, 1}, 0.99999f, 0.05f},
                        {"(1, 2, 3)", {1 / r14, 2 / r14, 3 / r14}, 0.99f, 0.3f},
                        {"(1, 2, 3)", {1 / r14, 2 / r14, 3 / r14}, 0.99999f, 0.05f}};
  for (const Flip& f : flips) {
    const float none[3] = {0, 0, 0};
    Matrix3 shear(1);
    shear.m[1][0] = f.shear;
    const Matrix3 key =
        exact::Rounded(exact::TurnRows(f.axis, kPi), none) * ScaleMatrix({f.squash, 1, 1}) * shear;
    const double bound = 4.0 * std::max(1.0, exact::LargestEntry(key));
    for (const int mode : {0, 1}) {
      char name[96];
      std::snprintf(name, sizeof name, "half turn about %s, squash %.9g, shear %g, mode %d",
                    f.axisName, f.squash, f.shear, mode);
      SCOPED_TRACE(name);
      double largest = 0.0;
      for (int k = 0; k <= 1000; ++k)
        largest = std::max(largest, exact::LargestEntry(Pow(key, k / 1000.0, mode)));
      EXPECT_LE(largest, bound);
      EXPECT_LE(MaxRelativeError(Pow(key, 1.0, mode), key), kTolerance);
    }
  }
}

// Eigenvalues -1 +- i eps with eps = 1e-5 from the 2x2 block [[-1, 1], [-eps^2, -1]] (a
// coupling of 1 across a pair 2e-5 apart), coupled into a third axis with eigenvalue
// `third`, all turned out of the frame's axes by an orthonormal basis; in double, without
// float rounding.
Affine64 CoupledComplexPair(double third) {
  constexpr double kEps = 1e-5;
  exact::Linear3 j;
  j.a[0][0] = -1;
  j.a[0][1] = 1;
  j.a[1][0] = -kEps * kEps;
  j.a[1][1] = -1;
  j.a[2][0] = 1;
  j.a[2][2] = third;
  const long double axis[3] = {1 / std::sqrt(14.0L), 2 / std::sqrt(14.0L), 3 / std::sqrt(14.0L)};
  const double t[3] = {0.5, -1, 2};
  return exact::SimilarInColumns(exact::ShearedTurnedBasis(axis, 1.0L, 0.0L), j, t);
}

double LargestStep(const Affine64& a, const Affine64& b) {
  double worst = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(a.m[r][c] - b.m[r][c]));
  return std::isnan(worst) ? INFINITY : worst;
}

TEST(NegativePairs, CoupledComplexPairNearMinusOneStaysBoundedAndContinuous) {
  const Affine64 key = CoupledComplexPair(1.0);
  const double size = std::max(1.0, LargestElement(key));
  constexpr int kSteps = 1000;
  double largest = 0.0, steepest = 0.0;
  Affine64 previous = Pow(key, 0.0, 0);
  for (int k = 1; k <= kSteps; ++k) {
    const Affine64 r = Pow(key, double(k) / kSteps, 0);
    largest = std::max(largest, LargestElement(r));
    steepest = std::max(steepest, LargestStep(r, previous));
    previous = r;
  }
  EXPECT_LE(largest, 4.0 * size);
  // A path within 4 x the key's size turning by pi moves by under 40 x size per unit of u.
  EXPECT_LE(steepest, 40.0 * size / kSteps);
  for (const int mode : {0, 1}) EXPECT_LE(Relative(Pow(key, 1.0, mode), key), kTolerance) << mode;
}

// With a third negative eigenvalue beside the pair, mode 0 raises the pair by its principal
// power, as mode 1 does.
TEST(NegativePairs, CoupledComplexPairBesideAThirdNegativeKeepsThePrincipalPower) {
  const Affine64 key = CoupledComplexPair(-3.0);
  for (const double u : {0.3, 0.5}) {
    const Affine64 mode0 = Pow(key, u, 0), mode1 = Pow(key, u, 1);
    EXPECT_EQ(std::memcmp(&mode0, &mode1, sizeof mode0), 0) << u;
  }
  // Today's mode-0 result at u = 0.5, recorded: it keeps every bit.
  const double today[4][3] = {
      {-0x1.932073d341f18p+15, -0x1.599dbf2ec943ap+15, -0x1.fb3f430644b6ap+11},
      {0x1.bc96e0caae61cp+15, 0x1.7d29e7b9f824cp+15, 0x1.17b599c7f3d84p+12},
      {0x1.1746e9fa4537p+15, 0x1.dedeb86123f68p+14, 0x1.5f68c1a995803p+11},
      {0x1.5e63220379f84p+12, 0x1.2c6021368a744p+12, 0x1.b95dfa6853a57p+8}};
  const Affine64 half = Pow(key, 0.5, 0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(half.m[r][c], today[r][c]) << r << ", " << c;
}

// Matrices whose negative eigenvalues are equal, -lambda on a plane, with a third positive
// eigenvalue: mode 0 raises them along one rotation, so its powers compose.
struct EqualPair {
  std::string name;
  Affine64 m;
  bool isFloat;  // a float key: its powers are rounded to float
};

std::vector<EqualPair> EqualPairs() {
  std::vector<EqualPair> pairs;
  const float none[3] = {0, 0, 0}, offset[3] = {1.5f, -2.0f, 0.75f};
  for (const Axis& axis : TurnAxes()) {
    exact::Linear3 rows = exact::TurnRows(axis.n, kPi);
    pairs.push_back({"half turn about " + axis.name, Widen(exact::Rounded(rows, none)), true});
    for (auto& row : rows.a)
      for (long double& e : row) e *= 2.5L;
    pairs.push_back(
        {"placed half turn about " + axis.name, Widen(exact::Rounded(rows, offset)), true});
  }
  exact::Linear3 j;
  j.a[0][0] = j.a[1][1] = -2;
  j.a[2][2] = 0.5;
  const long double axis[3] = {0.6L, 0.0L, 0.8L};
  const double t[3] = {1, -3, 0.5};
  const Affine64 oblique =
      exact::SimilarInColumns(exact::ShearedTurnedBasis(axis, 0.9L, 0.8L), j, t);
  pairs.push_back({"-2 on an oblique plane, in double", oblique, false});
  pairs.push_back({"-2 on an oblique plane, rounded to float", Widen(Narrow(oblique)), true});
  return pairs;
}

Affine64 PowOf(const EqualPair& p, double u, int mode) {
  return p.isFloat ? Widen(Pow(Narrow(p.m), u, mode)) : Pow(p.m, u, mode);
}

Affine64 IdentityAffine() {
  Affine64 i;
  for (int k = 0; k < 3; ++k) i.m[k][k] = 1.0;
  return i;
}

TEST(NegativePairs, EqualPairsComposeAndKeepTheirVolume) {
  const double pairsOfExponents[][2] = {{0.3, 0.5}, {0.25, 0.25}, {-0.4, 1.1}, {0.7, 0.8}};
  for (const EqualPair& p : EqualPairs()) {
    SCOPED_TRACE(p.name);
    const long double volume = std::fabs(exact::Det(exact::LinearPart(p.m)));
    for (const auto& [u, v] : pairsOfExponents) {
      EXPECT_LE(Relative(PowOf(p, u, 0) * PowOf(p, v, 0), PowOf(p, u + v, 0)), kTolerance)
          << u << " + " << v;
      const long double det = exact::Det(exact::LinearPart(PowOf(p, u, 0)));
      EXPECT_LE(std::fabs(det / std::pow(volume, static_cast<long double>(u)) - 1.0L), kTolerance)
          << u;
    }
    for (const int mode : {0, 1}) {
      EXPECT_LE(Relative(PowOf(p, 0.0, mode), IdentityAffine()), kTolerance) << mode;
      EXPECT_LE(Relative(PowOf(p, 1.0, mode), p.m), kTolerance) << mode;
      EXPECT_LE(Relative(PowOf(p, 2.0, mode), p.m * p.m), kTolerance) << mode;
    }
  }
}

}  // namespace
