/*
 * Turns array arguments of 4 x 3 or 4 x 4 affine matrices into Matrix3 values, and results back
 * into NumPy arrays. Reading goes in a fixed order: the shape is checked first, since the later
 * steps index by it, then the elements become floats in C order, then each matrix is copied row by
 * row. A fourth column is verified and dropped on reading, and written again as 0, 0, 0, 1 on
 * output. Errors name the offending element by its index in the caller's array.
 */
#include "python/matrix_arrays.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "python/numpy_input.h"

namespace {

const char* const kShapes = "(..., 4, 3) or (..., 4, 4)";
const char* const kSingleShapes = "(4, 3) or (4, 4)";

std::string ShapeText(const py::array& a) {
  std::string text = "(";
  for (py::ssize_t i = 0; i < a.ndim(); ++i) text += (i ? ", " : "") + std::to_string(a.shape(i));
  // A single axis gets Python's trailing comma, as in "(12,)".
  return text + (a.ndim() == 1 ? ",)" : ")");
}

void CheckShape(const py::array& a, const std::string& name, bool allowBatch) {
  const py::ssize_t n = a.ndim();
  // The axis count is tested first, so that the last two axes are looked up only when they exist.
  const bool ok = (n == 2 || (allowBatch && n > 2)) && a.shape(n - 2) == 4 &&
                  (a.shape(n - 1) == 3 || a.shape(n - 1) == 4);
  if (!ok)
    throw py::value_error(name + ": expected an array of shape " +
                          (allowBatch ? kShapes : kSingleShapes) + ", got shape " + ShapeText(a));
}

// "[i, j, " for the matrix at flat index `matrix` of a batch of shape `batchShape`.
std::string BatchIndexText(size_t matrix, const std::vector<py::ssize_t>& batchShape) {
  std::string text;
  // Peels off the last axis first, as it varies fastest in C order: matrix 5 of batch shape (2, 3)
  // gives 5 % 3 = 2, then 5 / 3 = 1, hence "[1, 2, ". Without batch axes the result is just "[".
  for (size_t d = batchShape.size(); d-- > 0;) {
    text = std::to_string(matrix % size_t(batchShape[d])) + ", " + text;
    matrix /= size_t(batchShape[d]);
  }
  return "[" + text;
}

std::string IndexText(size_t flat, py::ssize_t columns, const std::vector<py::ssize_t>& batch) {
  const size_t perMatrix = 4 * size_t(columns);
  const size_t within = flat % perMatrix;
  return BatchIndexText(flat / perMatrix, batch) + std::to_string(within / columns) + ", " +
         std::to_string(within % columns) + "]";
}

// The elements as floats in C order. Wider values are rounded to nearest; a finite value
// beyond a float's range is refused, as the text reader of `xfhost pow` refuses it.
std::vector<float> FloatElements(const py::array& a, const std::string& name, py::ssize_t columns,
                                 const std::vector<py::ssize_t>& batch) {
  std::vector<float> out(size_t(a.size()));
  // Compares dtype objects, so only native float32 takes the direct copy; other types go through
  // double.
  if (a.dtype().is(py::dtype::of<float>())) {
    auto f = py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(a);
    if (!out.empty()) std::memcpy(out.data(), f.data(), out.size() * sizeof(float));
    return out;
  }
  auto d = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(a);
  const double* in = d.data();
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<float>(in[i]);
    // Infinities and NaNs given as such pass through; only a finite value that became infinite,
    // such as 1e39, is refused.
    if (std::isfinite(in[i]) && std::isinf(out[i]))
      throw py::value_error(name + IndexText(i, columns, batch) + ": " +
                            py::repr(py::float_(in[i])).cast<std::string>() +
                            " is out of range for a float");
  }
  return out;
}

void CheckLastColumn(const float* e, size_t index, const std::string& name,
                     const std::vector<py::ssize_t>& batch) {
  const float expected[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int r = 0; r < 4; ++r) {
    // The comparison is exact: -0.0 passes as 0, while NaN or 0.9999999 is refused.
    if (e[4 * r + 3] == expected[r]) continue;
    const std::string at = BatchIndexText(index, batch);
    throw py::value_error(name + at + std::to_string(r) +
                          ", 3]: the last column of a (4, 4) affine matrix must be 0, 0, 0, 1");
  }
}

}  // namespace

MatrixBatch ReadMatrices(py::handle value, const std::string& name, bool allowBatch) {
  const std::string expected =
      "an array of real numbers of shape " + std::string(allowBatch ? kShapes : kSingleShapes);
  const py::array a = RealArray(value, name, expected);
  CheckShape(a, name, allowBatch);
  MatrixBatch batch;
  // Starts at 1 so that a lone matrix counts as a batch of one; a batch axis of length 0 makes it
  // 0 and the result empty.
  size_t count = 1;
  for (py::ssize_t d = 0; d + 2 < a.ndim(); ++d) {
    batch.batchShape.push_back(a.shape(d));
    count *= size_t(a.shape(d));
  }
  batch.columns = int(a.shape(a.ndim() - 1));
  const std::vector<float> e = FloatElements(a, name, batch.columns, batch.batchShape);
  batch.matrices.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const float* in = e.data() + i * 4 * batch.columns;
    if (batch.columns == 4) CheckLastColumn(in, i, name, batch.batchShape);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) batch.matrices[i].m[r][c] = in[r * batch.columns + c];
  }
  return batch;
}

// Fills 4 * columns floats from `out` on, which the caller must have room for.
void WriteMatrix(const Matrix3& m, int columns, float* out) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c) *out++ = m.m[r][c];
    if (columns == 4) *out++ = r == 3 ? 1.0f : 0.0f;
  }
}

py::array_t<float> MatrixArray(const Matrix3& m) {
  py::array_t<float> out({py::ssize_t(4), py::ssize_t(3)});
  WriteMatrix(m, 3, out.mutable_data());
  return out;
}

// Hands the vector's memory to NumPy without copying; `values` must hold as many elements as
// `shape` spans, which is not checked here.
py::array_t<float> FloatArray(std::vector<float> values, const std::vector<py::ssize_t>& shape) {
  auto owned = std::make_unique<std::vector<float>>(std::move(values));
  const py::capsule owner(owned.get(),
                          [](void* vector) { delete static_cast<std::vector<float>*>(vector); });
  // Released only once the capsule exists, so that a throw while creating it still frees the
  // vector.
  float* data = owned.release()->data();  // the capsule owns them now
  return py::array_t<float>(shape, data, owner);
}
