#include "python/pow_binding.h"

#include <algorithm>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/batch_decomposition.h"
#include "engine/power_decomposition.h"
#include "python/arguments.h"
#include "python/matrix_arrays.h"
#include "python/numpy_input.h"
#include "python/python_errors.h"

namespace {

const char* const kExponents = "a number or a 1-d sequence of numbers";

std::vector<double> Exponents(py::handle u, bool& several) {
  const py::array a = RealArray(u, "u", kExponents);
  if (a.ndim() > 1)
    throw py::value_error("u: expected " + std::string(kExponents) + ", got an array of " +
                          std::to_string(a.ndim()) + " dimensions");
  // A bare number leaves `several` false and adds no dimension, while a list of one exponent adds
  // a dimension of length 1.
  several = a.ndim() == 1;
  const auto d = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(a);
  // The copy lets the exponents be used while the GIL is released, without touching a Python
  // object.
  return std::vector<double>(d.data(), d.data() + d.size());
}

// Matrices a thread decomposes together: groups for the widest vector lanes many times over,
// and few enough that 1024 threads' decompositions (about 1 KB each) take little memory.
constexpr size_t kMatricesPerChunk = 64;

// Every matrix of [begin, end) to every exponent, matrix by matrix, in the order `xfhost pow`
// writes them. The matrices are decomposed a chunk at a time into `chunk`, which lets the
// decomposition reduce several side by side; each is decomposed once, whatever the number of
// exponents.
void PowerRange(std::span<const Matrix3> sources, size_t begin, size_t end,
                const std::vector<double>& exponents, PowerMode mode, int columns,
                std::span<PowerDecomposition> chunk, float* out) {
  const size_t stride = 4 * size_t(columns);
  out += begin * exponents.size() * stride;
  for (size_t first = begin; first < end; first += chunk.size()) {
    const size_t n = std::min(chunk.size(), end - first);
    DecomposeAffineBatch(sources.subspan(first, n), mode, chunk.first(n));
    for (size_t i = 0; i < n; ++i)
      for (const double u : exponents) {
        WriteMatrix(RaiseAffine(chunk[i], u), columns, out);
        out += stride;
      }
  }
}

// The same over `jobs` threads, each with a contiguous run of matrices, its own chunk of
// decompositions and its own part of the output: the results do not depend on the number of
// threads. The chunks are made here, so that memory running out is an error of the caller's.
void PowerAll(const std::vector<Matrix3>& sources, const std::vector<double>& exponents, int mode,
              int columns, unsigned jobs, float* out) {
  const size_t n = sources.size();
  jobs = unsigned(std::min<size_t>(std::max(jobs, 1u), std::max<size_t>(n, 1)));
  const size_t perChunk = std::min(kMatricesPerChunk, (n + jobs - 1) / jobs);
  std::vector<PowerDecomposition> chunks(perChunk * jobs);
  const auto chunk = [&](unsigned k) {
    return std::span<PowerDecomposition>(chunks).subspan(k * perChunk, perChunk);
  };
  std::vector<std::thread> threads;
  for (unsigned k = 1; k < jobs; ++k)
    threads.emplace_back(PowerRange, std::span<const Matrix3>(sources), n * k / jobs,
                         n * (k + 1) / jobs, std::cref(exponents), PowerModeFrom(mode), columns,
                         chunk(k), out);
  PowerRange(sources, 0, n / jobs, exponents, PowerModeFrom(mode), columns, chunk(0), out);
  for (std::thread& t : threads) t.join();
}

unsigned JobsArgument(py::handle jobs) {
  const long long n = IntegerArgument(jobs, "jobs");
  if (n < 0)
    throw py::value_error("jobs: expected 0 (one a core) or more, got " + std::to_string(n));
  if (n == 0) return std::max(1u, std::thread::hardware_concurrency());
  return unsigned(std::min<long long>(n, 1024));
}

// Results that are not finite, or whose matrix is not, and the index of the first.
size_t CountResultsNotFinite(const std::vector<Matrix3>& sources, size_t exponents,
                             const float* out, int columns, size_t& first) {
  const size_t size = 4 * size_t(columns);
  size_t count = 0;
  // With no exponents the product is 0 and the loop does not run, so the division by `exponents`
  // is not reached.
  for (size_t i = 0; i < sources.size() * exponents; ++i) {
    size_t ignored = 0;
    // The source counts as well as the result, so a NaN in the input is reported even if the
    // result came out finite. With 3 exponents, result 7 belongs to matrix 7 / 3 = 2.
    const bool bad = CountNotFinite(&sources[i / exponents].m[0][0], 1, 12, ignored) > 0 ||
                     CountNotFinite(out + i * size, 1, size, ignored) > 0;
    // The count is still 0 only at the first bad result, so `first` is set once. It stays
    // unchanged when there is none.
    if (bad && count++ == 0) first = i;
  }
  return count;
}

py::array_t<float> Pow(py::handle m, py::handle u, py::handle modeArgument,
                       py::handle jobsArgument) {
  const long long mode = IntegerArgument(modeArgument, "mode");
  const unsigned jobs = JobsArgument(jobsArgument);
  if (mode != 0 && mode != 1)
    throw py::value_error("mode: expected 0 or 1, got " + std::to_string(mode));
  const MatrixBatch batch = ReadMatrices(m, "m", true);
  bool several = false;
  const std::vector<double> exponents = Exponents(u, several);
  std::vector<py::ssize_t> shape = batch.batchShape;
  if (several) shape.push_back(py::ssize_t(exponents.size()));
  shape.push_back(4);
  shape.push_back(batch.columns);
  py::array_t<float> result(shape);
  float* out = result.mutable_data();
  {
    // The engine keeps no state between calls, so batches on other threads may run at the
    // same time.
    py::gil_scoped_release released;
    PowerAll(batch.matrices, exponents, int(mode), batch.columns, jobs, out);
  }
  size_t first = 0;
  const size_t count =
      CountResultsNotFinite(batch.matrices, exponents.size(), out, batch.columns, first);
  if (count > 0)
    WarnNotFinite(
        "pow", count,
        "for matrix " + std::to_string(first / exponents.size()) + " to the power " +
            py::repr(py::float_(exponents[first % exponents.size()])).cast<std::string>());
  return result;
}

const char* const kPowDoc = R"(pow(m, u, mode=0, jobs=1) -> numpy.ndarray of float32

Raise affine matrices to real powers.

m: one matrix or a batch, in the host's row layout. Shape (4, 3) holds the
   three axis rows and then the translation row; shape (4, 4) is the same with
   a last column that must be 0, 0, 0, 1. A batch has any leading shape:
   (..., 4, 3) or (..., 4, 4).
   Elements are read as float32 (wider values are rounded to nearest).
u: the exponent, a number; or a 1-d sequence of K exponents.
mode: 0 turns pairs of negative eigenvalues into rotations (the path the
   controllers interpolate along); 1 keeps plain complex powers.
jobs: the threads a batch is spread over (0: one a core); the results are the
   same for any number.

Returns a new float32 array: the shape of m for one exponent, and
(..., K, 4, 3 or 4) for a sequence, matrix by matrix and then exponent by
exponent. Every value is bit for bit what `xfhost pow` prints for the same
input. A batch is computed with the GIL released.

Raises ValueError for a shape, dtype or value that cannot be used.

>>> import numpy as np, xfcontrollers
>>> half_turn = np.array([[-1, 0, 0], [0, -1, 0], [0, 0, 1], [2, 0, 0]], np.float32)
>>> xfcontrollers.pow(half_turn, [0.5, 2.0]).shape
(2, 4, 3)
)";

}  // namespace

void BindPow(py::module_& module) {
  // pybind11 would name the array-like arguments "handle"; the docstring says what they take.
  py::options options;
  options.disable_function_signatures();
  module.def("pow", &Pow, kPowDoc, py::arg("m"), py::arg("u"), py::arg("mode") = 0,
             py::arg("jobs") = 1);
}
