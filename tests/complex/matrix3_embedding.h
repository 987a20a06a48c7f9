#pragma once

// Test helper: the host's Matrix3 embedded into a ComplexMatrix4 and read back, for the
// tests of complex/ and reduction/ that build their matrices from host matrices. complex/
// itself depends on the standard library only; the engine embeds its own double matrices.

#include "complex/complex_matrix4.h"
#include "hostapi/matrix3.h"

// Embeds m in the column-vector convention: the linear part transposed, the translation
// as column 3, row 3 = (0, 0, 0, 1). The flags word is ignored.
inline void FromMatrix3(ComplexMatrix4& out, const Matrix3& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out(r, c) = Complex(static_cast<double>(m.m[c][r]), 0.0);
  out(3, 0) = Complex(0.0, 0.0);
  out(3, 1) = Complex(0.0, 0.0);
  out(3, 2) = Complex(0.0, 0.0);
  out(3, 3) = Complex(1.0, 0.0);
}

// Writes the real parts of rows 0-2 of `in` back into m's 4x3 elements, rounded to float;
// row 3, the imaginary parts and m's flags word are left alone.
inline void ToMatrix3(const ComplexMatrix4& in, Matrix3& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) m.m[c][r] = static_cast<float>(in(r, c).re);
}
