#include "complex/complex_matrix4.h"

void ComplexMatrix4::SetIdentity(int identity) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) (*this)(r, c) = Complex(identity != 0 && r == c ? 1.0 : 0.0, 0.0);
}

// Each element is ((p0 + p1) + p2) + p3 with p_k = left(i, k) x right(k, j), real and
// imaginary parts summed separately; the sum starts at p0, not at 0 (0 + -0 would be +0).
void Multiply(ComplexMatrix4& out, const ComplexMatrix4& left, const ComplexMatrix4& right) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const Complex p0 = left(i, 0) * right(0, j);
      const Complex p1 = left(i, 1) * right(1, j);
      const Complex p2 = left(i, 2) * right(2, j);
      const Complex p3 = left(i, 3) * right(3, j);
      out(i, j) = Complex(((p0.re + p1.re) + p2.re) + p3.re, ((p0.im + p1.im) + p2.im) + p3.im);
    }
  }
}

// The in-place forms multiply through a copy of the target. When the other operand is the
// target itself, it is read from the copy too, so that squaring in place works.
void PreMultiply(const ComplexMatrix4& left, ComplexMatrix4& target) {
  const ComplexMatrix4 right = target;
  Multiply(target, &left == &target ? right : left, right);
}

void PostMultiply(ComplexMatrix4& target, const ComplexMatrix4& right) {
  const ComplexMatrix4 left = target;
  Multiply(target, left, &right == &target ? left : right);
}
