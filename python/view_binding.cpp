// Scene.view: the page of `xfhost view`, made through the same library with the same options.

#include <pybind11/stl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/output_path.h"
#include "python/arguments.h"
#include "python/python_errors.h"
#include "python/scene_guards.h"
#include "python/scene_state.h"
#include "scene/scene_io.h"
#include "viewer/scene_page.h"

namespace {

// Why there is no page, as Python raises it: the viewer missing or the glTF library failing
// is neither bad input nor a file that cannot be written.
[[noreturn]] void RaiseViewError(const viewer::ViewError& error) {
  using gltf_export::ExportFailure;
  // Only kExport failures get past this line, so exportError is read only when the export itself
  // failed; pybind11 turns std::runtime_error into RuntimeError.
  if (error.kind != viewer::ViewFailure::kExport) throw std::runtime_error(error.message);
  const gltf_export::ExportError& e = error.exportError;
  if (e.kind == ExportFailure::kNegativeTime)
    throw py::value_error(e.message + ": give shift_to_zero=True to start the animation at 0");
  if (e.kind == ExportFailure::kTooManySamples)
    throw py::value_error(e.message +
                          ": the keys span too long to view one sample a frame; export_gltf "
                          "with range and step writes a part of the motion");
  // Any other export failure counts as bad input and becomes ValueError with the exporter's own
  // message.
  throw py::value_error(e.message);
}

// Options are checked first, the page is then built in memory, and WriteOutputPath comes last, so
// a bad option or a failed build raises before it is called. The shared_ptr keeps the scene alive
// while the GIL is released.
void View(const std::shared_ptr<SceneState>& scene, py::handle pathArgument, py::handle nodes,
          bool shiftToZero, const std::string& up, bool flat, py::handle jobs) {
  const std::string path = PathArgument(pathArgument, "path").string();
  const std::string extension = LowerExtension(path);
  if (extension != ".html" && extension != ".htm")
    throw py::value_error(path + ": expected a file name ending in .html");
  // The match is exact, so "Z" is refused; past this test anything but "y" must be "z", which the
  // choice of UpAxis below relies on.
  if (up != "z" && up != "y")
    throw py::value_error("up: expected \"z\" or \"y\", got \"" + up + "\"");
  gltf_export::ExportSettings settings;
  // Python objects are converted here, while the GIL is held; the block below works on C++ values
  // only.
  settings.nodes = NodeNames(nodes);
  settings.shiftToZero = shiftToZero;
  settings.flat = flat;
  settings.up = up == "y" ? gltf_export::UpAxis::kY : gltf_export::UpAxis::kZ;
  settings.jobs = int(IntegerArgument(jobs, "jobs"));
  // Named as export_gltf names the animation: after the file.
  settings.animation = std::filesystem::path(path).stem().string();
  // Declared outside the block so that the results outlive it and are reported once the GIL is
  // held again.
  viewer::ScenePage page;
  viewer::ViewError failure;
  bool built = false;
  {
    // Locals die in reverse order: inUse, read, then released. Both guards are thus gone before
    // this thread waits for the GIL, and swapping the lines would make it wait while holding them.
    py::gil_scoped_release released;
    const NodesRead read(*scene);
    const ControllersInUse inUse(read);
    // The file's stem goes in twice, in settings and as its own argument: "walk" for
    // out/walk.html.
    built = viewer::BuildScenePage(read.Live(), settings, settings.animation, path, page, failure);
  }
  // RaiseViewError does not return, so the code below has a finished page.
  if (!built) RaiseViewError(failure);
  for (const FlatStray& s : page.summary.strays)
    Warn("node \"" + s.node + "\": the one-node form drops a shear, off by " +
         std::to_string(s.residual) + " at " + std::to_string(s.time) +
         " ticks; the page says so, and the default two-node form is exact");
  for (const std::string& note : page.notes) Warn(note);
  std::string error;
  // The bytes are viewed in place, so page must stay unchanged until the write returns.
  const auto* bytes = reinterpret_cast<const uint8_t*>(page.html.data());
  if (!WriteOutputPath(path, {bytes, page.html.size()}, error)) RaiseOSError(error);
}

}  // namespace

void BindSceneView(py::class_<SceneState, std::shared_ptr<SceneState>>& scene) {
  py::options options;
  // The docstring's first line gives the signature instead, so it must be kept in step with the
  // py::arg names and defaults below.
  options.disable_function_signatures();
  scene.def("view", &View, py::arg("path"), py::arg("nodes") = py::none(),
            py::arg("shift_to_zero") = false, py::arg("up") = "z", py::arg("flat") = false,
            py::arg("jobs") = 0,
            R"(view(path, nodes=None, shift_to_zero=False, up="z", flat=False, jobs=0) -> None

Write the motion as one HTML file (.html, atomically) that plays it in any
browser, offline, as `xfhost view` does: the glb that export_gltf writes with
the same options inlined, with a timeline in frames, the keys marked, a trail
per node and an orbit camera. flat: the one-node form, with a UserWarning and a
note on the page where it drops a shear. Raises ValueError for bad options,
OSError when the file cannot be written and RuntimeError when the glTF library
fails or the module was built without the viewer (it needs Node.js and npm).)");
}
