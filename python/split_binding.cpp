// The glTF export's splits of an affine matrix into nodes that hold only translation, rotation
// and scale, for applications (Blender among them) that cannot hold a shear on one node.

#include "python/split_binding.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <string>
#include <vector>

#include "gltf/export_axes.h"
#include "gltf/export_exact_split.h"
#include "gltf/export_flat_split.h"
#include "python/matrix_arrays.h"

namespace py = pybind11;
using namespace gltf_export;

namespace {

// The matrices in column form, in the scene's own axes (no change of up axis). The split
// needs finite numbers, so anything else is refused here, naming the matrix.
std::vector<Affine> Maps(const MatrixBatch& batch, const char* name) {
  // Results keep the order of the batch, one per matrix, so callers can use the same index for
  // both. The first bad number throws, and nothing is split.
  std::vector<Affine> maps;
  for (size_t i = 0; i < batch.matrices.size(); ++i) {
    const Matrix3& m = batch.matrices[i];
    // A batch names the matrix by its place, as in "matrices[2]: ...", while a single matrix has
    // no batch shape and is named without an index.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c)
        if (!std::isfinite(m.m[r][c]))
          throw py::value_error(std::string(name) +
                                (batch.batchShape.empty() ? "" : "[" + std::to_string(i) + "]") +
                                ": the matrix has a number that is not finite");
    // glTF is itself y-up, so kY asks for no turn of the axes, whatever the scene's own up axis
    // is.
    maps.push_back(ToGltfAffine(m, UpAxis::kY));
  }
  return maps;
}

// An array of `batch` shape followed by `width` float64 values per matrix.
py::array_t<double> Values(const std::vector<py::ssize_t>& batch, py::ssize_t width) {
  // A batch shape of (5) with width 3 gives (5, 3), and an empty one gives (3). The numbers are
  // not set to zero, so the caller must fill every one.
  std::vector<py::ssize_t> shape = batch;
  shape.push_back(width);
  return py::array_t<double>(shape);
}

// Quaternions in the order w, x, y, z, as Blender's mathutils takes them.
void Put(double* out, const Quaternion& q) {
  out[0] = q.w, out[1] = q.x, out[2] = q.y, out[3] = q.z;
}
void Put(double* out, const Vec3& v) {
  out[0] = v[0], out[1] = v[1], out[2] = v[2];
}

// Empty batch shapes make plain vectors of 3 or 4 numbers, without a leading axis of length one.
py::tuple SampleTuple(const ExactSample& s) {
  auto translation = Values({}, 3), outer = Values({}, 4), scale = Values({}, 3),
       inner = Values({}, 4);
  Put(translation.mutable_data(), s.translation);
  Put(outer.mutable_data(), s.outer);
  Put(scale.mutable_data(), s.scale);
  Put(inner.mutable_data(), s.inner);
  return py::make_tuple(translation, outer, scale, inner);
}

// The sequence is handed over whole instead of one matrix at a time, because the choice for a
// sample can depend on the samples after it. Splitting a sequence in two calls can therefore give
// other factors near the cut.
py::tuple SplitExact(py::handle matrices) {
  const MatrixBatch batch = ReadMatrices(matrices, "matrices", true);
  const std::vector<ExactSample> samples = SplitSequence(Maps(batch, "matrices"));
  auto translation = Values(batch.batchShape, 3), outer = Values(batch.batchShape, 4),
       scale = Values(batch.batchShape, 3), inner = Values(batch.batchShape, 4);
  for (size_t i = 0; i < samples.size(); ++i) {
    // The arrays are filled as flat rows, so the offset is the row width times the sample: sample
    // 2 puts its translation at 6 to 8 and its outer quaternion at 8 to 11.
    Put(translation.mutable_data() + 3 * i, samples[i].translation);
    Put(outer.mutable_data() + 4 * i, samples[i].outer);
    Put(scale.mutable_data() + 3 * i, samples[i].scale);
    Put(inner.mutable_data() + 4 * i, samples[i].inner);
  }
  return py::make_tuple(translation, outer, scale, inner);
}

// Each call moves the splitter on, so the order of calls is part of the result. The matrix is
// checked before Next runs, so one that is refused leaves the splitter where it was.
py::tuple NextSample(ExactSplitter& splitter, py::handle matrix) {
  const MatrixBatch batch = ReadMatrices(matrix, "matrix", false);
  return SampleTuple(splitter.Next(Maps(batch, "matrix")[0]));
}

py::tuple SplitFlat(py::handle matrices) {
  const MatrixBatch batch = ReadMatrices(matrices, "matrices", true);
  const std::vector<Affine> maps = Maps(batch, "matrices");
  auto translation = Values(batch.batchShape, 3), rotation = Values(batch.batchShape, 4),
       scale = Values(batch.batchShape, 3);
  // Holds one number per matrix, so it has the batch shape with no width added. A single matrix
  // gives an array without dimensions, which still has the one element written at index 0.
  py::array_t<double> residual(batch.batchShape);
  // One splitter serves the whole loop, because quaternion signs follow the sample before; a new
  // one per matrix would let the signs jump. It starts afresh in each call, so nothing carries
  // over from an earlier sequence.
  FlatSplitter splitter;
  for (size_t i = 0; i < maps.size(); ++i) {
    const FlatSample s = splitter.Next(maps[i]);
    Put(translation.mutable_data() + 3 * i, s.translation);
    Put(rotation.mutable_data() + 4 * i, s.rotation);
    Put(scale.mutable_data() + 3 * i, s.scale);
    residual.mutable_data()[i] = s.residual;
  }
  return py::make_tuple(translation, rotation, scale, residual);
}

const char* const kSplitExactDoc = R"(split_exact(matrices) -> (translation, outer, scale, inner)

The two-node form of `xfhost export` for a sequence of matrices, in order.

matrices: (N, 4, 3) or (N, 4, 4) in the host's row layout, finite (one (4, 3)
matrix also goes). The outer node carries translation, rotation `outer` (U)
and scale (Σ, a mirror's sign on at most one axis); its child carries rotation
`inner` (Vᵀ); T·U·Σ·Vᵀ is the matrix in column form. From sample to sample the
decomposition is the one nearest the previous one, as the export chooses it,
and quaternion signs follow the previous sample. float64 arrays (N, 3),
(N, 4), (N, 3), (N, 4); quaternions as w, x, y, z. No change of up axis.)";

const char* const kSplitFlatDoc =
    R"(split_flat(matrices) -> (translation, rotation, scale, residual)

The one-node form of `xfhost export --flat`: scale i is the length of the
image of axis i (the first negative for a mirror), the rotation the nearest
to what remains, quaternion signs following the previous sample. `residual`
is the largest entry of T·R·S minus the matrix's linear part: shears are
lost. float64 arrays (N, 3), (N, 4) as w, x, y, z, (N, 3) and (N,).)";

}  // namespace

void BindSplit(py::module_& module) {
  py::options options;
  options.disable_function_signatures();
  module.def("split_exact", &SplitExact, py::arg("matrices"), kSplitExactDoc);
  module.def("split_flat", &SplitFlat, py::arg("matrices"), kSplitFlatDoc);
  // The state lives in the object between calls. For a time between two samples, a script copies
  // the splitter and calls next on the copy, which keeps the original at the last whole sample.
  py::class_<ExactSplitter>(module, "ExactSplitter", R"(The two-node split one matrix at a time.

Each next(matrix) is split nearest the one before, as split_exact does it,
but without the samples after it: split_exact also looks ahead past tied
singular values, to where a mirror leaves, and at a singular pose to the
next sample's halfway pose. copy() keeps a state to go on from, for a time
between two samples.)")
      .def(py::init<>())
      .def("next", &NextSample, py::arg("matrix"),
           "next(matrix) -> (translation, outer, scale, inner)\n\n"
           "Split one (4, 3) or (4, 4) matrix after the ones before: float64 arrays (3,), "
           "(4,), (3,), (4,).")
      .def(
          "copy", [](const ExactSplitter& s) { return ExactSplitter(s); },
          "copy() -> ExactSplitter\n\nA splitter in this one's state.");
}
