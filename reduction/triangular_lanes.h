#pragma once

#include "complex/complex_matrix4.h"

// One matrix of a batch reduction: ReduceToTriangular's operands.
struct TriangularLane {
  ComplexMatrix4* T;
  ComplexMatrix4* Pinv;
  ComplexMatrix4* P;
  const Complex* eigenvalues;  // four
};

// How many matrices this CPU reduces side by side: 8 with AVX-512, 4 with AVX2, else 1.
int TriangularLaneWidth();

// Whether ReduceToTriangularLanes takes `width` on this CPU: 1 always, 4 with AVX2, 8 with
// AVX-512.
bool TriangularLaneWidthSupported(int width);

// ReduceToTriangular on `width` matrices at once (a supported width), each reduced bit for bit
// as it is alone, NaNs and signed zeros included: every branch of the one-matrix code is a
// per-lane choice, every operation the same in the same order on each lane.
void ReduceToTriangularLanes(int width, const TriangularLane* lanes);
