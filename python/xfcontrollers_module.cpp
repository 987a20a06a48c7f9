// xfcontrollers: the matrix power engine and the transform controllers from Python.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>

#include "python/module_locator.h"
#include "python/pow_binding.h"
#include "python/scene_state.h"
#include "python/split_binding.h"

PYBIND11_MODULE(xfcontrollers, module) {
  module.doc() = R"(The affine matrix power engine and the transform controllers, with NumPy arrays.

pow(m, u, mode=0)  raise (4, 3) or (4, 4) matrices, or batches, to real powers
Scene              nodes with "Linear Transform" and "Smooth Transform" controllers:
                   load, save, JSON, keys and evaluation, as xfhost does them
use_module(path)   use another build of the controller module for new scenes

Matrices are in the host's row layout: three axis rows, then the translation
row; a point p maps to p @ M[:3] + M[3]. Times are integer ticks, 4800 a second.)";
  py::module_::import("numpy");
  BindPow(module);
  BindNode(module);
  BindScene(module);
  BindSplit(module);
  module.def(
      "use_module", [](const std::filesystem::path& path) { UseModule(path.string()); },
      py::arg("path"),
      R"(Open the controller module at `path` now and use it for scenes made from
now on (scenes already made keep theirs). Raises OSError when it cannot be
loaded. By default the module built or installed with this extension is used.)");
  module.def("module_path", &CurrentModulePath,
             "The path of the controller module that new scenes use.");
}
