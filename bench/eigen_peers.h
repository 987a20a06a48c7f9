#pragma once

// The peers: Eigen's matrix power and its logarithm-exponential route, on the same 4x4
// embedding (column-vector convention, translation in column 3) as our engine.

#include "hostapi/matrix3.h"

Matrix3 EigenMatrixPower(const Matrix3& m, double u);
Matrix3 EigenLogExp(const Matrix3& m, double u);
