#pragma once

// Matrices a batch must decompose as the one-matrix path does that the regression corpus has
// few or none of: NaNs of several payloads and signs, signed zeros, infinities, the extremes
// of float and of double, exact quarter and half turns, singular and defective linear parts,
// the identity with and without its flags; and ordinary matrices to put beside them.

#include <string>
#include <vector>

#include "engine/affine64.h"
#include "hostapi/matrix3.h"

namespace batch_cases {

template <class Matrix>
struct Named {
  std::string name;
  Matrix m;
};

// Float entries, several with flags words the result must carry.
std::vector<Named<Matrix3>> EdgeFloats();

// Double entries no float holds (1e300, 1e-300, subnormal doubles, NaN payloads in the low
// bits, angles and scales finer than a float), and the float table widened.
std::vector<Named<Affine64>> EdgeDoubles();

// Seeded ordinary matrices: rotations, positive scales, a modest shear and a translation.
std::vector<Matrix3> OrdinaryFloats(std::size_t count, unsigned seed);
// The same kind built in double, so that no entry is a float.
std::vector<Affine64> OrdinaryDoubles(std::size_t count, unsigned seed);

}  // namespace batch_cases
