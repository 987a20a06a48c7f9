#pragma once

#include <cstdint>

#include "hostapi/host_export.h"
#include "hostapi/point3.h"

// The host's affine transform: rows 0-2 the linear part, row 3 the translation, in the
// row-vector convention (a point p maps to p * M, so A * B applies A first). The flags word
// carries the host's "this part is the identity" bookkeeping in its three low bits; other
// bits belong to whoever set them and are carried along by copies.
class HOST_API Matrix3 {
 public:
  static constexpr uint32_t POS_IDENT = 0x1;
  static constexpr uint32_t ROT_IDENT = 0x2;
  static constexpr uint32_t SCL_IDENT = 0x4;
  static constexpr uint32_t IDENT_BITS = POS_IDENT | ROT_IDENT | SCL_IDENT;

  float m[4][3] = {};
  uint32_t flags = 0;

  Matrix3() = default;
  // Identity when `identity` is nonzero, else all zeros with flags 0.
  explicit Matrix3(int identity);

  float* operator[](int row) { return m[row]; }
  const float* operator[](int row) const { return m[row]; }

  Point3 GetRow(int row) const { return {m[row][0], m[row][1], m[row][2]}; }
  void SetRow(int row, const Point3& p);  // clears the identity bits the row belongs to
  Point3 GetTrans() const { return GetRow(3); }
  void SetTrans(const Point3& p);  // clears POS_IDENT

  void IdentityMatrix();  // identity, all three identity bits set
  void NoTrans();         // zero translation, POS_IDENT set
  void Zero();            // all elements and flags 0

  uint32_t GetIdentFlags() const { return flags & IDENT_BITS; }
  bool IsIdentity() const { return (flags & IDENT_BITS) == IDENT_BITS; }

  Matrix3& operator*=(const Matrix3& right);
  friend bool operator==(const Matrix3&, const Matrix3&) = default;
};
static_assert(sizeof(Matrix3) == 52, "Matrix3 is 12 floats and a flags word");

// Affine product in double, rounded to float on store: A * B applies A first.
HOST_API Matrix3 operator*(const Matrix3& a, const Matrix3& b);
// Affine inverse (the linear part by its adjugate, in double).
HOST_API Matrix3 Inverse(const Matrix3& m);
HOST_API Matrix3 TransMatrix(const Point3& offset);
HOST_API Matrix3 ScaleMatrix(const Point3& factors);
// Rotation by `angle` radians about `axis`, right-handed: the z axis turns x towards y.
HOST_API Matrix3 RotAngleAxisMatrix(const Point3& axis, float angle);
// The point p transformed by m (p * m in the row-vector convention, translation included).
HOST_API Point3 operator*(const Matrix3& m, const Point3& p);
HOST_API Point3 operator*(const Point3& p, const Matrix3& m);
// The direction v transformed by the linear part only.
HOST_API Point3 VectorTransform(const Matrix3& m, const Point3& v);
