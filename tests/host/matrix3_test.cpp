/*
 * Tests a matrix of four rows by three columns that maps points as row vectors: rows 0 to 2 are
 * the linear part and row 3 the translation. In a product the left factor therefore acts first.
 * Each matrix also carries flag bits that promise an identity translation, rotation or scale.
 * MaxDifference compares elements and ignores those flags, so IdentityBitsHold and direct flag
 * comparisons cover them separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "hostapi/matrix3.h"

namespace {

// Entries of order 1 stored as float carry about 6e-8 of rounding each; a product or an
// inverse of such matrices stays well inside this.
constexpr double kFloatTolerance = 1e-5;

Matrix3 FromRows(const float (&rows)[4][3]) {
  // Starts as the identity with its bits set, so SetRow has to drop the bits that the new rows
  // make untrue.
  Matrix3 m(1);
  for (int r = 0; r < 4; ++r) m.SetRow(r, {rows[r][0], rows[r][1], rows[r][2]});
  return m;
}

// A well-conditioned matrix with every element in use.
Matrix3 General() {
  return FromRows(
      {{2.0f, 1.0f, 0.5f}, {-1.0f, 3.0f, 0.25f}, {0.5f, -0.75f, 4.0f}, {10.0f, -20.0f, 5.0f}});
}

double MaxDifference(const Matrix3& a, const Matrix3& b) {
  double worst = 0.0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) worst = std::fmax(worst, std::fabs(double(a[r][c]) - b[r][c]));
  return worst;
}

double MaxDifference(const Point3& a, const Point3& b) {
  return std::fmax(std::fabs(a.x - b.x), std::fmax(std::fabs(a.y - b.y), std::fabs(a.z - b.z)));
}

float Radians(float degrees) {
  // The product is formed in double, as pi is a double, and is rounded to float once.
  return static_cast<float>(degrees * std::numbers::pi / 180.0);
}

// Each identity bit that is set must be true of the elements; a cleared bit claims nothing.
::testing::AssertionResult IdentityBitsHold(const Matrix3& m) {
  if ((m.flags & Matrix3::POS_IDENT) && (m[3][0] != 0 || m[3][1] != 0 || m[3][2] != 0))
    return ::testing::AssertionFailure() << "POS_IDENT set with a translation";
  // Only elements off the diagonal matter here, so a pure scale may keep this bit.
  if (m.flags & Matrix3::ROT_IDENT) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        if (r != c && m[r][c] != 0)
          return ::testing::AssertionFailure() << "ROT_IDENT set with a rotation or shear";
  }
  if (m.flags & Matrix3::SCL_IDENT) {
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s) {
        // Rows of an orthonormal part have dot product 1 with themselves and 0 with each other.
        // Rotations meet this within rounding, hence the tolerance, whereas a scale of 2 gives 4
        // on its row.
        const double dot =
            double(m[r][0]) * m[s][0] + double(m[r][1]) * m[s][1] + double(m[r][2]) * m[s][2];
        if (std::fabs(dot - (r == s ? 1.0 : 0.0)) > kFloatTolerance)
          return ::testing::AssertionFailure() << "SCL_IDENT set on a non-orthonormal part";
      }
  }
  return ::testing::AssertionSuccess();
}

TEST(Matrix3, IsTwelveFloatsThenTheFlagsWord) {
  // Twelve 4-byte floats fill 48 bytes and the flags word adds 4, leaving no room for a virtual
  // table pointer or padding.
  EXPECT_EQ(sizeof(Matrix3), 52u);
  EXPECT_EQ(offsetof(Matrix3, m), 0u);
  EXPECT_EQ(offsetof(Matrix3, flags), 48u);
}

TEST(Matrix3, ProductAppliesTheLeftFactorFirst) {
  const Matrix3 scale = ScaleMatrix({2, 3, 4});
  const Matrix3 move = TransMatrix({5, 6, 7});
  const Matrix3 scaleThenMove = FromRows({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {5, 6, 7}});
  // When the scale comes second it also stretches the translation: 5 * 2, 6 * 3 and 7 * 4.
  const Matrix3 moveThenScale = FromRows({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {10, 18, 28}});
  // Small whole numbers are exact in float, so no tolerance is needed.
  EXPECT_EQ(MaxDifference(scale * move, scaleThenMove), 0.0);
  EXPECT_EQ(MaxDifference(move * scale, moveThenScale), 0.0);

  Matrix3 inPlace = scale;
  inPlace *= move;
  EXPECT_EQ(MaxDifference(inPlace, scaleThenMove), 0.0);
}

TEST(Matrix3, ProductOfGeneralMatricesComposesPointMaps) {
  const Matrix3 a = General();
  const Matrix3 b = RotAngleAxisMatrix({1, 2, 3}, 0.7f) * TransMatrix({-3, 1, 2});
  // Intermediate coordinates reach about 32 here, where float steps are coarser than near 1, so
  // the allowance is ten times wider.
  for (const Point3& p : {Point3(0, 0, 0), Point3(1, -2, 0.5f), Point3(-4, 3, 7)})
    EXPECT_LT(MaxDifference(p * (a * b), (p * a) * b), kFloatTolerance * 10);
}

TEST(Matrix3, ProductSumsInDoubleAndRoundsOnce) {
  // a * a + 2^-24 is 1 + 2^-11 + 2^-23 exactly, a float; summed in float, both half-ulp
  // terms would round away to 1 + 2^-11.
  const float a = 1.0f + std::ldexp(1.0f, -12);
  Matrix3 left(1), right(1);
  // Element [0][0] of the product takes row 0 of the left factor, (a, 2^-24, 0), against column 0
  // of the right one, (a, 1, 0).
  left[0][0] = a;
  left[0][1] = std::ldexp(1.0f, -24);
  right[0][0] = a;
  right[1][0] = 1.0f;
  EXPECT_EQ((left * right)[0][0], 1.0f + std::ldexp(1.0f, -11) + std::ldexp(1.0f, -23));
}

TEST(Matrix3, InverseTimesMatrixIsTheIdentity) {
  const Matrix3 identity(1);
  // The last matrix mirrors: General has determinant 28.125 and the scale -8, which makes -225, so
  // an inverse that lost the sign would fail.
  for (const Matrix3& m : {General(), RotAngleAxisMatrix({0, 1, 1}, 2.0f) * TransMatrix({4, 0, -1}),
                           ScaleMatrix({0.5f, 8, -2}) * General()}) {
    EXPECT_LT(MaxDifference(Inverse(m) * m, identity), kFloatTolerance);
    EXPECT_LT(MaxDifference(m * Inverse(m), identity), kFloatTolerance);
  }
}

TEST(Matrix3, InverseOfSimpleMatricesIsExact) {
  // Negation and the reciprocals of powers of two are exact in float, so these inverses must match
  // with no error at all.
  EXPECT_EQ(MaxDifference(Inverse(TransMatrix({1, -2, 3})), TransMatrix({-1, 2, -3})), 0.0);
  EXPECT_EQ(MaxDifference(Inverse(ScaleMatrix({2, 4, -8})), ScaleMatrix({0.5f, 0.25f, -0.125f})),
            0.0);
}

TEST(Matrix3, InverseOfASingularMatrixIsNotFinite) {
  // A zero scale makes the determinant 0. The failure shows as infinities or NaNs in the result,
  // which a caller has to look for; nothing is thrown.
  const Matrix3 inverse = Inverse(ScaleMatrix({1, 0, 1}));
  bool anyNonFinite = false;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) anyNonFinite |= !std::isfinite(inverse[r][c]);
  EXPECT_TRUE(anyNonFinite);
}

TEST(Matrix3, ElementaryMatricesHaveTheirContentAndBits) {
  const Matrix3 t = TransMatrix({1, 2, 3});
  EXPECT_EQ(t.GetTrans(), Point3(1, 2, 3));
  // Each builder gives up just the bit that its content contradicts, here the one for position.
  EXPECT_EQ(t.GetIdentFlags(), Matrix3::ROT_IDENT | Matrix3::SCL_IDENT);

  const Matrix3 s = ScaleMatrix({2, 3, 4});
  EXPECT_EQ(MaxDifference(s, FromRows({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {0, 0, 0}})), 0.0);
  EXPECT_EQ(s.GetIdentFlags(), Matrix3::POS_IDENT | Matrix3::ROT_IDENT);

  const Matrix3 r = RotAngleAxisMatrix({0, 0, 1}, 0.3f);
  EXPECT_EQ(r.GetTrans(), Point3(0, 0, 0));
  EXPECT_EQ(r.GetIdentFlags(), Matrix3::POS_IDENT | Matrix3::SCL_IDENT);
}

struct RotationCase {
  Point3 axis;
  float degrees;
  Point3 from;
  Point3 to;
};

TEST(Matrix3, RotationsAreRightHandedAboutTheAxis) {
  const Point3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  // Turning the axis round and negating the angle are the same change: both send x to -y. A third
  // of a turn about the diagonal (1, 1, 1) cycles the axes, and a point on the axis stays where it
  // is.
  const RotationCase cases[] = {
      {z, 90, x, y},
      {z, 90, y, Point3(-1, 0, 0)},
      {x, 90, y, z},
      {y, 90, z, x},
      {Point3(0, 0, 5), 90, x, y},  // the axis length does not matter
      {Point3(0, 0, -1), 90, x, Point3(0, -1, 0)},
      {z, -90, x, Point3(0, -1, 0)},
      {z, 180, x, Point3(-1, 0, 0)},
      {Point3(1, 1, 1), 120, x, y},
      {Point3(0.6f, 0, 0.8f), 40, Point3(0.6f, 0, 0.8f), Point3(0.6f, 0, 0.8f)},
  };
  for (const RotationCase& c : cases) {
    const Matrix3 r = RotAngleAxisMatrix(c.axis, Radians(c.degrees));
    EXPECT_LT(MaxDifference(c.from * r, c.to), 1e-6)
        << "axis (" << c.axis.x << ", " << c.axis.y << ", " << c.axis.z << "), " << c.degrees
        << " degrees";
  }
}

TEST(Matrix3, PointsTransformAsRowVectors) {
  const Matrix3 m = RotAngleAxisMatrix({0, 0, 1}, Radians(90)) * TransMatrix({10, 20, 30});
  // The turn takes x to (0, 1, 0), then the move adds (10, 20, 30).
  EXPECT_LT(MaxDifference(Point3(1, 0, 0) * m, Point3(10, 21, 30)), 1e-6);
  // The operand order is only notation for points: both forms apply the same row-vector map.
  EXPECT_EQ(m * Point3(1, 2, 3), Point3(1, 2, 3) * m);
  // Directions take the linear part alone, so the translation leaves no trace.
  EXPECT_LT(MaxDifference(VectorTransform(m, Point3(1, 0, 0)), Point3(0, 1, 0)), 1e-6);
}

TEST(Matrix3, SetTransClearsOnlyThePositionBit) {
  Matrix3 m(1);
  m.flags |= 0x100;  // a bit of someone else's, carried along
  m.SetTrans({1, 2, 3});
  EXPECT_EQ(m.GetTrans(), Point3(1, 2, 3));
  EXPECT_EQ(m.flags, Matrix3::ROT_IDENT | Matrix3::SCL_IDENT | 0x100u);

  // Zeroing the translation makes the position claim true again, so the bit comes back while the
  // foreign bit stays.
  m.NoTrans();
  EXPECT_EQ(m.GetTrans(), Point3(0, 0, 0));
  EXPECT_EQ(m.flags, Matrix3::IDENT_BITS | 0x100u);
}

TEST(Matrix3, IdentityBitsStayTruthfulThroughProductsAndInverses) {
  Matrix3 noTrans = General();
  noTrans.NoTrans();
  Matrix3 sheared(1);
  // The 0.5 lies off the diagonal and makes row 1 dotted with itself 1.25, so neither the rotation
  // nor the scale bit may survive.
  sheared.SetRow(1, {0.5f, 1, 0});
  const std::vector<Matrix3> matrices = {Matrix3(1),
                                         TransMatrix({1, 2, 3}),
                                         ScaleMatrix({2, -1, 0.5f}),
                                         RotAngleAxisMatrix({1, 0, 1}, 0.4f),
                                         General(),
                                         noTrans,
                                         sheared};
  for (const Matrix3& a : matrices) {
    EXPECT_TRUE(IdentityBitsHold(a));
    EXPECT_TRUE(IdentityBitsHold(Inverse(a)));
    for (const Matrix3& b : matrices) EXPECT_TRUE(IdentityBitsHold(a * b));
    // The identity takes nothing away.
    EXPECT_EQ((Matrix3(1) * a).GetIdentFlags(), a.GetIdentFlags());
    // Truthfulness alone would be met by clearing every bit, so these comparisons also demand that
    // known bits are kept.
    EXPECT_EQ((a * Matrix3(1)).GetIdentFlags(), a.GetIdentFlags());
  }
  EXPECT_EQ((TransMatrix({1, 0, 0}) * TransMatrix({0, 1, 0})).GetIdentFlags(),
            Matrix3::ROT_IDENT | Matrix3::SCL_IDENT);
}

}  // namespace
