#pragma once

#include <span>

#include "complex/complex_matrix4.h"

// One matrix of a batch reduction: ReduceToTriangular's operands.
struct TriangularLane {
  ComplexMatrix4* T;
  ComplexMatrix4* Pinv;
  ComplexMatrix4* P;
  const Complex* eigenvalues;  // four
};

// How many matrices this CPU reduces side by side at best: 16 with AVX-512 (two registers of
// 8 lanes, so that the long chains of divisions and square roots of two groups overlap), 4
// with AVX2 (where two registers of 4 measured no faster), else 1.
int TriangularLaneWidth();

// Whether ReduceToTriangularLanes takes `width` on this CPU: 1 always; 4 and 8 with AVX2;
// 16 with AVX-512 too.
bool TriangularLaneWidthSupported(int width);

// ReduceToTriangular on `width` matrices at once (a supported width), each reduced bit for bit
// as it is alone, NaNs and signed zeros included: every branch of the one-matrix code is a
// per-lane choice, every operation the same in the same order on each lane.
void ReduceToTriangularLanes(int width, const TriangularLane* lanes);

// One lane kernel: its name ("avx2x4", "avx2x8", "avx512x8", "avx512x16"), how many matrices
// it reduces at once, and the reduction. ReduceToTriangularLanes picks among them; the tests
// run each.
struct TriangularLaneKernel {
  const char* name;
  int width;
  void (*reduce)(const TriangularLane* lanes);
};

// The kernels this CPU runs (none on a CPU without AVX2).
std::span<const TriangularLaneKernel> TriangularLaneKernels();
