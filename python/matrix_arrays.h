#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "hostapi/matrix3.h"

namespace py = pybind11;

// Matrices read from an array-like in the host's row layout: (4, 3) rows (axes, then the
// translation), or (4, 4) with a last column of 0, 0, 0, 1; either one alone or a batch of any
// leading shape (..., 4, 3) / (..., 4, 4), read in C order.
struct MatrixBatch {
  std::vector<Matrix3> matrices;
  std::vector<py::ssize_t> batchShape;  // empty for one matrix, the leading shape of a batch
  int columns = 3;
};

// Reads `value`; bad shapes, dtypes and values raise ValueError naming `name` and the
// expected shape. With `allowBatch` false only a single matrix is taken.
MatrixBatch ReadMatrices(py::handle value, const std::string& name, bool allowBatch);

// Writes m as 4 rows of `columns` floats (the 4th column 0, 0, 0, 1) from `out` on.
void WriteMatrix(const Matrix3& m, int columns, float* out);

// m as a new (4, 3) float32 array.
py::array_t<float> MatrixArray(const Matrix3& m);

// `values` as a float32 array of `shape` that owns them, without a copy: they can be computed
// without the GIL and before the array is made.
py::array_t<float> FloatArray(std::vector<float> values, const std::vector<py::ssize_t>& shape);
