/*
 * Builds and combines affine matrices for row vectors: rows 0 to 2 are the linear part, row 3 the
 * translation. The flags record which parts are known to be the identity; a set bit must be true,
 * while a clear one promises nothing. Code that changes elements therefore clears the bits it may
 * break, and products and inverses carry over only bits their inputs had.
 */
#include "hostapi/matrix3.h"

#include <cmath>

#include "affine/affine64.h"

namespace {

// Products and inverses are formed in double and round once, on store.
Affine64 Widen(const Matrix3& a) {
  Affine64 w;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) w.m[r][c] = a.m[r][c];
  return w;
}

Matrix3 Narrow(const Affine64& w, uint32_t flags) {
  Matrix3 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = static_cast<float>(w.m[r][c]);
  out.flags = flags;
  return out;
}

// The identity bits a row's content belongs to: the translation row to POS_IDENT,
// the linear rows to both the rotation and the scale bits.
uint32_t BitsOfRow(int row) {
  return row == 3 ? Matrix3::POS_IDENT : (Matrix3::ROT_IDENT | Matrix3::SCL_IDENT);
}

}  // namespace

Matrix3::Matrix3(int identity) {
  if (identity) IdentityMatrix();
}

void Matrix3::SetRow(int row, const Point3& p) {
  m[row][0] = p.x;
  m[row][1] = p.y;
  m[row][2] = p.z;
  // The bits are cleared even when p equals the identity's own row, since the values are not
  // compared.
  flags &= ~BitsOfRow(row);
}

void Matrix3::SetTrans(const Point3& p) {
  SetRow(3, p);
}

void Matrix3::IdentityMatrix() {
  Zero();
  m[0][0] = m[1][1] = m[2][2] = 1.0f;
  // Set after Zero, which clears the flags as well.
  flags = IDENT_BITS;
}

void Matrix3::NoTrans() {
  m[3][0] = m[3][1] = m[3][2] = 0.0f;
  flags |= POS_IDENT;
}

void Matrix3::Zero() {
  for (auto& row : m) row[0] = row[1] = row[2] = 0.0f;
  flags = 0;
}

Matrix3& Matrix3::operator*=(const Matrix3& right) {
  *this = *this * right;
  return *this;
}

Matrix3 operator*(const Matrix3& a, const Matrix3& b) {
  // A part is the identity in the product when it is in both factors.
  return Narrow(Widen(a) * Widen(b), a.flags & b.flags & Matrix3::IDENT_BITS);
}

Matrix3 Inverse(const Matrix3& m) {
  return Narrow(Inverse(Widen(m)), m.flags & Matrix3::IDENT_BITS);
}

Matrix3 TransMatrix(const Point3& offset) {
  Matrix3 t(1);
  t.SetTrans(offset);
  return t;
}

Matrix3 ScaleMatrix(const Point3& factors) {
  Matrix3 s(1);
  s.m[0][0] = factors.x;
  s.m[1][1] = factors.y;
  s.m[2][2] = factors.z;
  // The diagonal is written directly because SetRow would clear ROT_IDENT too, though a pure scale
  // keeps it.
  s.flags &= ~Matrix3::SCL_IDENT;
  return s;
}

Matrix3 RotAngleAxisMatrix(const Point3& axis, float angle) {
  const double len =
      std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
  Matrix3 r(1);
  // A zero axis has no direction to normalise, so the identity is returned with its flags still
  // set.
  if (len == 0.0) return r;
  const double x = axis.x / len, y = axis.y / len, z = axis.z / len;
  // For a quarter turn about z, c is about 0 while s and t are about 1, so row 0 becomes (0, 1,
  // 0): x turns to y.
  const double c = std::cos(double(angle)), s = std::sin(double(angle)), t = 1.0 - c;
  // Row-vector form: row i is the image of axis i.
  const double rot[3][3] = {{t * x * x + c, t * x * y + s * z, t * x * z - s * y},
                            {t * x * y - s * z, t * y * y + c, t * y * z + s * x},
                            {t * x * z + s * y, t * y * z - s * x, t * z * z + c}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = static_cast<float>(rot[i][j]);
  r.flags &= ~Matrix3::ROT_IDENT;
  return r;
}

Point3 operator*(const Point3& p, const Matrix3& m) {
  double out[3];
  for (int c = 0; c < 3; ++c)
    out[c] = double(p.x) * m.m[0][c] + double(p.y) * m.m[1][c] + double(p.z) * m.m[2][c] +
             double(m.m[3][c]);
  return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

// Gives the same result as p * m: the point stays a row vector whichever side it is written on.
Point3 operator*(const Matrix3& m, const Point3& p) {
  return p * m;
}

// Leaves out the translation row, as directions and offsets need: a matrix from TransMatrix
// returns v unchanged.
Point3 VectorTransform(const Matrix3& m, const Point3& v) {
  double out[3];
  for (int c = 0; c < 3; ++c)
    out[c] = double(v.x) * m.m[0][c] + double(v.y) * m.m[1][c] + double(v.z) * m.m[2][c];
  return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}
