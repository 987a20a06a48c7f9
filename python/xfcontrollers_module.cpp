// xfcontrollers: the matrix power engine and the transform controllers from Python.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <string>

#include "host/kept_memory_budget.h"
#include "python/arguments.h"
#include "python/live_batch_binding.h"
#include "python/module_locator.h"
#include "python/pow_binding.h"
#include "python/scene_state.h"
#include "python/split_binding.h"

namespace {

// Arrays go in and out as NumPy arrays; an interpreter without NumPy (often another python3
// earlier on the PATH than the one the module was built for) is told which one to use.
void ImportNumpy() {
  try {
    // Importing NumPy here makes its absence show when xfcontrollers is imported, not at the first
    // array. Any Python error is caught, so a NumPy that is present but fails to load is reported
    // with its reason too.
    py::module_::import("numpy");
  } catch (py::error_already_set& e) {
    std::string reason = e.what();
    // Without a newline find gives npos, and substr then keeps the whole text.
    reason = reason.substr(0, reason.find('\n'));  // without the traceback
    const std::string running = py::module_::import("sys").attr("executable").cast<std::string>();
    throw py::import_error("xfcontrollers needs NumPy, which " + running + " cannot import (" +
                           reason + "); the module was built for " + XF_PYTHON +
                           ", with its NumPy: run it with " + XF_PYTHON);
  }
}

}  // namespace

// The name must match the extension's file name, since Python looks for the init function
// PyInit_xfcontrollers. An exception thrown in this body makes the import fail.
PYBIND11_MODULE(xfcontrollers, module) {
  module.doc() = R"(The affine matrix power engine and the transform controllers, with NumPy arrays.

pow(m, u, mode=0)  raise (4, 3) or (4, 4) matrices, or batches, to real powers
Scene              nodes with "Linear Transform" and "Smooth Transform" controllers:
                   load, save, JSON, keys and evaluation, as xfhost does them
use_module(path)   use another build of the controller module for new scenes

Matrices are in the host's row layout: three axis rows, then the translation
row; a point p maps to p @ M[:3] + M[3]. Times are integer ticks, 4800 a second.)";
  module.attr("__version__") = XF_VERSION;
  // Checked before anything is bound, so a missing NumPy ends the import with the message above.
  ImportNumpy();
  BindPow(module);
  // pybind11 names a C++ type in signatures by its Python name only once it is bound, so keep
  // types ahead of the functions that mention them.
  BindNode(module);
  BindScene(module);
  BindSplit(module);
  BindLiveBatch(module);
  module.def(
      "use_module", [](py::handle path) { UseModule(PathArgument(path, "path").string()); },
      py::arg("path"),
      R"(Open the controller module at `path` now and use it for scenes made from
now on (scenes already made keep theirs). Raises OSError when it cannot be
loaded. By default the module built or installed with this extension is used.)");
  // A function rather than an attribute, so that each call asks for the path again instead of
  // giving the one at import.
  module.def("module_path", &CurrentModulePath,
             "The path of the controller module that new scenes use.");
  // The size_t parameter makes pybind11 refuse a negative number with TypeError before the lambda
  // runs.
  module.def(
      "set_kept_memory", [](std::size_t bytes) { SetKeptMemoryBudget(bytes); }, py::arg("bytes"),
      R"(Set how many bytes the controllers of every scene in this process may keep
to evaluate fast at any time (decompositions of up to 64 segments a node; 256 MiB
at first). Memory already kept stays kept; 0 keeps only the few each node always
keeps. Results are the same whatever the budget.)");
  // The first number can exceed the second: with 100 MiB kept, set_kept_memory(0) lowers the
  // budget but releases nothing.
  module.def(
      "kept_memory", [] { return py::make_tuple(KeptMemoryInUse(), KeptMemoryBudget()); },
      "(bytes kept now, budget): the memory the controllers keep to evaluate fast.");
}
