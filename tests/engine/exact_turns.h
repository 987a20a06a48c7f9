#pragma once

// Exact references, in long double, for powers of matrices near a half turn: the rotation a
// rounded key stands for and the screw path it turns along, and similarity-built matrices in
// double with chosen eigenvalues in a chosen basis. All in the host's row-vector convention
// unless a name says columns.

#include "engine/affine64.h"
#include "hostapi/matrix3.h"
#include "power_reference.h"

namespace exact {

struct Linear3 {
  long double a[3][3] = {};
};

Linear3 operator*(const Linear3& x, const Linear3& y);
Linear3 Transposed(const Linear3& x);
long double Det(const Linear3& x);
Linear3 LinearPart(const Matrix3& m);
Linear3 LinearPart(const Affine64& m);

// The turn by `angle` about the unit `axis` in the host's sense (RotAngleAxisMatrix's rows).
Linear3 TurnRows(const long double axis[3], long double angle);

struct AxisAngle {
  long double axis[3] = {};  // unit
  long double angle = 0.0L;  // in [0, pi]
};

// The rotation nearest to x / |det x|^(1/3) (its orthogonal polar factor), as axis and angle:
// for a rounded key, the turn the key stands for.
AxisAngle RepresentedTurn(const Linear3& x);

// The same turn the other way round: about the opposite axis by 2 pi - angle.
AxisAngle OtherWayRound(const AxisAngle& t);

// The screw path of a key whose linear part is s x TurnRows(t): linear part s^u Rot(u angle),
// translation t (A^u - I)(A - I)^-1 (u times the component along the axis when s = 1), where
// s = |det key|^(1/3) and t the key's translation.
Homogeneous ScrewPath(const Matrix3& key, const AxisAngle& turn, double u);

// The largest entry of L^T L - I for L the linear part of m divided by `scale`: how far m is
// from a rotation times that scale.
double RigidityError(const Matrix3& m, long double scale);

// The largest |entry| of the 12, NaN when any is NaN.
double LargestEntry(const Matrix3& m);

// A Matrix3 whose linear part is rows rounded to float, and translation t.
Matrix3 Rounded(const Linear3& rows, const float (&t)[3]);

// The affine map whose linear part acts on column vectors as B J B^-1 (J and B given in
// columns, B invertible), in double; translation t.
Affine64 SimilarInColumns(const Linear3& basis, const Linear3& jordan, const double (&t)[3]);

// A basis whose columns b0 = Q e0, b1 = Q (shear e0 + e1), b2 = Q e2 for the orthonormal
// Q = TurnRows(axis, angle)^T: the plane of b0 and b1 is turned out of the coordinate axes,
// and its basis is oblique by `shear`.
Linear3 ShearedTurnedBasis(const long double axis[3], long double angle, long double shear);

}  // namespace exact
