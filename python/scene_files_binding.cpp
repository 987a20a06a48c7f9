// Scene.export_gltf and Scene.render: the files of `xfhost export` and `xfhost render`, made
// through the same libraries with the same options.

#include <pybind11/stl.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "gltf/export_scene.h"
#include "host/output_path.h"
#include "python/arguments.h"
#include "python/python_errors.h"
#include "python/scene_guards.h"
#include "python/scene_state.h"
#include "render/render_scene.h"
#include "scene/scene_io.h"

namespace {

// (t0, t1): two integers with t0 <= t1, or None.
bool Range(py::handle range, int64_t& start, int64_t& end) {
  // None leaves start and end as the caller set them and returns false, so a caller must look at
  // the result before using either number.
  if (range.is_none()) return false;
  const py::sequence pair = py::reinterpret_borrow<py::sequence>(range);
  // A str is itself a sequence, so a two-character one would pass the length test; it is refused
  // here as the wrong type. The sequence test comes before py::len, which would raise an error of
  // its own for an object without a length. The borrowed wrapper above checks nothing, so no item
  // may be read before this line.
  if (!PySequence_Check(range.ptr()) || PyUnicode_Check(range.ptr()) || py::len(range) != 2)
    WrongType("range", "a pair (t0, t1) of integers", range);
  start = IntegerArgument(pair[0], "range[0]");
  end = IntegerArgument(pair[1], "range[1]");
  // Equal ends pass: (5, 5) is a range of a single instant, while (5, 4) raises ValueError.
  if (end < start)
    throw py::value_error("range: expected t0 <= t1, got (" + std::to_string(start) + ", " +
                          std::to_string(end) + ")");
  return true;
}

// The arguments as the export takes them; ValueError or TypeError for one it cannot take.
gltf_export::ExportSettings ExportSettingsOf(const std::string& path, py::handle nodes,
                                             py::handle range, py::handle step, bool frames,
                                             bool shiftToZero, const std::string& up, bool flat,
                                             py::handle jobs) {
  // Tested before the settings are filled, so that the choice further down can treat whatever is
  // not "y" as "z".
  if (up != "z" && up != "y")
    throw py::value_error("up: expected \"z\" or \"y\", got \"" + up + "\"");
  gltf_export::ExportSettings settings;
  settings.nodes = NodeNames(nodes);
  int64_t start = 0, end = 0;
  // Without a range the optional member stays empty, which is how the export learns that none was
  // asked for; a pair of zeros would mean the single instant 0.
  if (Range(range, start, end)) settings.range = gltf_export::ExportRange{start, end};
  // None travels as 0, the export's sign for its default step. An explicit 0 would be mistaken for
  // it, so the test below looks at the argument as well as the number: None passes, while 0 and -5
  // raise ValueError.
  settings.step = step.is_none() ? 0 : IntegerArgument(step, "step");
  if (!step.is_none() && settings.step <= 0)
    throw py::value_error("step: expected a positive integer, got " +
                          std::to_string(settings.step));
  settings.frames = frames;
  settings.shiftToZero = shiftToZero;
  settings.flat = flat;
  settings.up = up == "y" ? gltf_export::UpAxis::kY : gltf_export::UpAxis::kZ;
  settings.jobs = int(IntegerArgument(jobs, "jobs"));
  // The animation is named after the file without its directory and extension: "out/walk.glb"
  // gives "walk".
  settings.animation = std::filesystem::path(path).stem().string();
  return settings;
}

// The export's refusal as a ValueError, with the arguments spelled as Python spells them.
[[noreturn]] void RaiseExportError(const gltf_export::ExportSettings& settings, int ticksPerFrame,
                                   const gltf_export::ExportError& error) {
  using gltf_export::ExportFailure;
  // The kinds that a caller can cure by another argument get a hint in Python's spelling; the
  // others leave the switch and raise the export's message as it stands.
  switch (error.kind) {
    case ExportFailure::kRangeOutsideTicks:
      // The numbers are shown in the unit the caller gave. With frames=True, a range of (0,
      // 20000000) and 160 ticks per frame, the message reads "range: (0, 20000000) frames at 160
      // ticks per frame are outside the 32-bit ticks".
      throw py::value_error(
          "range: (" + std::to_string(settings.range->first) + ", " +
          std::to_string(settings.range->last) +
          (settings.frames ? ") frames at " + std::to_string(ticksPerFrame) + " ticks per frame"
                           : ") ticks") +
          " are outside the 32-bit ticks");
    case ExportFailure::kNegativeTime:
      throw py::value_error(error.message +
                            ": give shift_to_zero=True to start the animation at 0, or range "
                            "with t0 >= 0");
    case ExportFailure::kTooManySamples:
      throw py::value_error(error.message + ": give a larger step or a shorter range");
    case ExportFailure::kUnknownNode:
    case ExportFailure::kUnwritableMotion:
      break;
  }
  throw py::value_error(error.message);
}

// Works in three stages: the arguments are read while the GIL is held and no scene lock is, the
// document is built under the locks without the GIL, and errors, warnings and the file come after
// the locks are gone. Keep Python objects out of the middle stage. The file is written last, so a
// refusal at an earlier step leaves the path untouched.
void ExportGltf(const std::shared_ptr<SceneState>& scene, py::handle pathArgument, py::handle nodes,
                py::handle range, py::handle step, bool frames, bool shiftToZero,
                const std::string& up, bool flat, bool strict, py::handle jobs) {
  const std::string path = PathArgument(pathArgument, "path").string();
  const std::string extension = LowerExtension(path);
  // The extension decides between text and binary glTF further down, so a name with neither is
  // refused before any node is sampled.
  if (extension != ".gltf" && extension != ".glb")
    throw py::value_error(path + ": expected a file name ending in .gltf or .glb");
  const gltf_export::ExportSettings settings =
      ExportSettingsOf(path, nodes, range, step, frames, shiftToZero, up, flat, jobs);
  // Declared outside the locked block because the results are read after it, when the scene may
  // already be changing again; nothing below goes back to the scene.
  gltf_export::GltfDocument document;
  gltf_export::ExportSummary summary;
  gltf_export::ExportError failure;
  bool built = false;
  int ticksPerFrame = 0;
  {
    // Other Python threads can run while the nodes are sampled. Destructors run in reverse order,
    // so the controllers and then the nodes are let go before the GIL is taken back; declared
    // after the guards, this would make the thread wait for the GIL with the scene still locked.
    py::gil_scoped_release released;
    const NodesRead read(*scene);
    const ControllersInUse inUse(read);
    // Read under the same lock as the export and before it, so that an error message quotes the
    // value the failed export worked with.
    ticksPerFrame = read.Live().TicksPerFrame();
    built = gltf_export::BuildExport(read.Live(), settings, document, summary, failure);
  }
  if (!built) RaiseExportError(settings, ticksPerFrame, failure);
  // With strict the first stray ends the call before any bytes are made, so no file is written.
  // Otherwise each stray gives its own warning and the export goes on.
  for (const FlatStray& s : summary.strays) {
    const std::string message = "node \"" + s.node +
                                "\": the one-node form strays from the motion by " +
                                std::to_string(s.residual) + " at " + std::to_string(s.time) +
                                " ticks; the default two-node form is exact";
    if (strict) throw py::value_error(message);
    Warn(message);
  }
  for (const std::string& note : document.notes) Warn(note);
  std::vector<uint8_t> bytes;
  std::string error;
  // The glTF library failing is neither bad input nor a file that cannot be written.
  if (!gltf_export::GltfBytes(document, path, extension == ".glb", bytes, error))
    throw std::runtime_error(error);
  // The whole file is in memory by now, so a failure of the glTF library cannot leave half a file
  // at the path.
  if (!WriteOutputPath(path, bytes, error)) RaiseOSError(error);
}

// A failure of the drawing library is neither bad input nor a file that cannot be written.
[[noreturn]] void RaiseRenderError(const std::string& path, const render::RenderError& error) {
  // Only this kind becomes a RuntimeError, with the path in front to say which picture failed; the
  // other kinds are raised as ValueError.
  if (error.kind == render::RenderFailure::kCannotDraw)
    throw std::runtime_error(path + ": " + error.message);
  throw py::value_error(error.message);
}

// strips, graph and channels as the picture takes them: channels a str of comma-separated
// names or a sequence of names, only with graph, and strips=False only without it.
void TakeGraphOptions(bool strips, bool graph, py::handle channels,
                      render::PictureSettings& settings) {
  // strips is True by default and cannot be told from an explicit True, so strips=True with
  // graph=True passes and only the False form is refused.
  if (!strips && graph)
    throw py::value_error("strips: the graph has no strips; give strips=False without graph");
  settings.strips = strips;
  settings.graph = graph;
  // Comes before the graph test, so that a call without channels passes in either mode and keeps
  // the channels the settings began with.
  if (channels.is_none()) return;
  if (!graph) throw py::value_error("channels: only with graph=True");
  std::string list;
  // A str is taken whole and must be tested first: as a sequence it would be walked by letter,
  // turning "scale" into "s,c,a,l,e".
  if (PyUnicode_Check(channels.ptr())) {
    list = channels.cast<std::string>();
  } else {
    if (!PySequence_Check(channels.ptr()))
      WrongType("channels", "a str or a sequence of str", channels);
    // Joins the names into the form a str argument has, so that one parser checks both:
    // ["rotation", "scale"] becomes "rotation,scale".
    for (py::handle name : py::iter(channels))
      list += (list.empty() ? "" : ",") + StringArgument(name, "channels[...]");
  }
  std::string error;
  if (!render::ChannelSetsNamed(list, settings.channels, error))
    throw py::value_error("channels: " + error);
}

// Every option is checked before the drawing starts, so a bad argument costs no rendering. Drawing
// fills a buffer in memory, and the path is written only once that has succeeded.
void Render(const std::shared_ptr<SceneState>& scene, py::handle pathArgument, py::handle nodes,
            py::handle range, bool frames, const std::string& view, py::handle size, bool strips,
            bool graph, py::handle channels) {
  render::PictureSettings settings;
  TakeGraphOptions(strips, graph, channels, settings);
  const std::string path = PathArgument(pathArgument, "path").string();
  settings.nodes = NodeNames(nodes);
  int64_t start = 0, end = 0;
  if (Range(range, start, end)) {
    // The guard is a temporary, so the scene is held for this statement alone and is free again
    // before the error below or the second guard further down. Ticks are multiplied by 1, so both
    // units share the same code.
    const int64_t unit = frames ? NodesRead(*scene).Live().TicksPerFrame() : 1;
    // Checked before it is scaled, so that scaling cannot overflow.
    if (start < INT32_MIN || end > INT32_MAX || start * unit < INT32_MIN || end * unit > INT32_MAX)
      throw py::value_error("range: outside the 32-bit ticks");
    // Without this flag the picture takes its default range, whatever start and end hold. At 160
    // ticks per frame, frames (10, 20) are stored as ticks 1600 and 3200.
    settings.hasRange = true;
    settings.start = TimeValue(start * unit);
    settings.end = TimeValue(end * unit);
  }
  if (!render::ViewNamed(view, settings.view))
    throw py::value_error("view: expected \"iso\", \"top\", \"front\" or \"side\", got \"" + view +
                          "\"");
  const py::sequence wh = py::reinterpret_borrow<py::sequence>(size);
  if (!PySequence_Check(size.ptr()) || py::len(size) != 2)
    WrongType("size", "a pair (width, height) of integers", size);
  settings.width = int(IntegerArgument(wh[0], "size[0]"));
  settings.height = int(IntegerArgument(wh[1], "size[1]"));
  // Testing the shorter side against the lower limit and the longer against the upper covers both
  // sides at once.
  if (std::min(settings.width, settings.height) < render::kMinPictureSide ||
      std::max(settings.width, settings.height) > render::kMaxPictureSide)
    throw py::value_error("size: expected " + std::to_string(render::kMinPictureSide) + " to " +
                          std::to_string(render::kMaxPictureSide) + " pixels each way");
  std::string error;
  // The format comes from the path, and a path that gives none is refused before the scene is
  // locked.
  if (!render::PictureFormatOf(path, settings.format, error)) throw py::value_error(error);
  std::vector<uint8_t> bytes;
  render::RenderError failure;
  bool rendered = false;
  {
    // With the GIL held: the host's drawing recorder, which draws the track view strips, is
    // one for the whole process.
    const NodesRead read(*scene);
    // Evaluating changes a controller's value cache, so reading the nodes is not enough and each
    // controller is locked too. Keeping the GIL cannot block a thread that already holds one of
    // them, since the guards let the GIL go while they wait.
    const ControllersInUse inUse(read);
    rendered = render::RenderPicture(read.Live(), settings, bytes, failure);
  }
  // Raised outside the block, once the scene and its controllers are free for other threads.
  if (!rendered) RaiseRenderError(path, failure);
  if (!WriteOutputPath(path, bytes, error)) RaiseOSError(error);
}

}  // namespace

// The docstrings open with signatures written by hand, so pybind11's generated ones are turned
// off; the options object restores the earlier setting when this function returns.
void BindSceneFiles(py::class_<SceneState, std::shared_ptr<SceneState>>& scene) {
  py::options options;
  options.disable_function_signatures();
  // Parameters declared as py::handle accept any object, which leaves the checks and their
  // messages to the functions above. The bool and str ones are converted by pybind11 before the
  // call.
  scene.def("export_gltf", &ExportGltf, py::arg("path"), py::arg("nodes") = py::none(),
            py::arg("range") = py::none(), py::arg("step") = py::none(), py::arg("frames") = false,
            py::arg("shift_to_zero") = false, py::arg("up") = "z", py::arg("flat") = false,
            py::arg("strict") = false, py::arg("jobs") = 0,
            R"(export_gltf(path, nodes=None, range=None, step=None, frames=False,
            shift_to_zero=False, up="z", flat=False, strict=False, jobs=0) -> None

Write the motion to glTF 2.0 (.gltf or .glb), as `xfhost export`
does with the same options: each node as a cube that follows its matrix,
sampled every `step` ticks (one frame by default) from range[0] to range[1]
(the first key to the last by default) and at every key. frames: range and
step count frames. shift_to_zero: a range that starts before tick 0 starts at
glTF time 0. up: the scene's up axis. flat: one glTF node per node, with a
UserWarning where it strays (ValueError with strict). The nodes are sampled on
`jobs` threads (0: one per core). The path is written as `save` writes
its own. Raises ValueError for bad options, OSError when the file cannot be
written and RuntimeError when the glTF library fails.)");
  // The default size is made once, at binding, and shared by later calls; being a tuple, it cannot
  // be altered by one of them.
  scene.def("render", &Render, py::arg("path"), py::arg("nodes") = py::none(),
            py::arg("range") = py::none(), py::arg("frames") = false, py::arg("view") = "iso",
            py::arg("size") = py::make_tuple(960, 720), py::arg("strips") = true,
            py::arg("graph") = false, py::arg("channels") = py::none(),
            R"(render(path, nodes=None, range=None, frames=False, view="iso", size=(960, 720),
       strips=True, graph=False, channels=None) -> None

Draw the motion to a picture (.png or .svg, written as `save` writes its own), as `xfhost render`
does: a cube with its axes along each node's path, shaded from light to dark
as time runs, the keys labelled with their frames, a ground grid, a legend of
the nodes, and each node's track view strip (strips=False leaves them out).
With graph=True, the channels against time instead, one panel per node:
channels, a comma-separated str or a sequence, among "matrix" (the twelve
numbers, the default), "translation", "rotation", "scale" and "shear" (see
docs/render.md). range: (t0, t1) ticks, or frames with frames=True (the key
range by default). view: iso, top, front or side. An SVG holds its text as
<text> elements. Raises ValueError for bad options, OSError when the file
cannot be written and RuntimeError when the drawing library fails.)");
}
