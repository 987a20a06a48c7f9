#pragma once

// Named classes of seeded affine matrices for the power benchmarks, each with the exponent
// of every call, so that ours and the peers run on the same pairs.

#include <string>
#include <vector>

#include "hostapi/matrix3.h"

struct PowerCase {
  Matrix3 m;
  double u;
};

struct MatrixClass {
  std::string name;
  std::vector<PowerCase> cases;
};

// The benchmark mix: 1024 matrices with rotations up to 170 degrees about random axes,
// positive scales 0.5 to 2, a modest shear and translations within 10.
const MatrixClass& BenchmarkMix();

// The mix and the special classes: rotations about coordinate axes and about generic axes,
// shears, mirrors and negative eigenvalues, defective and singular matrices.
const std::vector<MatrixClass>& AllMatrixClasses();

// The first 1024 matrices of the file named by XF_BENCH_POW_INPUT (the lines
// tools/run-benchmarks.sh gives `xfhost pow`), each with the exponent 0.5 that the script uses;
// null when the variable is unset. A file that cannot be read, or a line that is not 12 numbers,
// ends the run with a message naming the file and line.
const MatrixClass* PowLines();
