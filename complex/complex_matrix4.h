#pragma once

#include "complex/complex.h"

// A 4x4 row-major matrix of Complex: element (r, c) is e[4r + c]. A plain value that owns no
// heap memory; a default-constructed one is the identity.
struct ComplexMatrix4 {
  Complex e[16];

  ComplexMatrix4() { SetIdentity(1); }
  // All elements 0 + 0i, stored inline rather than by the identity fill: for a matrix that is
  // written before it is read, where the compiler drops the stores it sees overwritten, or
  // one that needs zeros.
  struct Zeros {};
  explicit ComplexMatrix4(Zeros) {}

  Complex& operator()(int r, int c) { return e[4 * r + c]; }
  const Complex& operator()(int r, int c) const { return e[4 * r + c]; }

  // Identity when `identity` is nonzero, else all zeros.
  void SetIdentity(int identity);
};

// out = left x right; out must be neither operand.
void Multiply(ComplexMatrix4& out, const ComplexMatrix4& left, const ComplexMatrix4& right);
// target := left x target.
void PreMultiply(const ComplexMatrix4& left, ComplexMatrix4& target);
// target := target x right.
void PostMultiply(ComplexMatrix4& target, const ComplexMatrix4& right);
