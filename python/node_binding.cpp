/*
 * Exposes one scene node to Python: its name, keys, out-of-range behaviour, frame times and
 * evaluated transforms. Python arguments are first turned into ticks, matrices or type numbers, so
 * malformed ones raise ValueError before the node is taken. Only then does a call take a NodeInUse
 * to read or a NodeEdit to change the controller. Where a result needs arrays, lists or tuples,
 * plain C++ values are copied out under that guard and the Python objects are built after it ends.
 */
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "hostapi/control.h"
#include "python/matrix_arrays.h"
#include "python/numpy_input.h"
#include "python/python_errors.h"
#include "python/scene_guards.h"
#include "python/scene_state.h"
#include "scene/counted.h"
#include "scene/scene_model.h"

namespace {

// Used by both the dtype error and the dimension error of Ticks, so the two describe the argument
// alike.
const char* const kTimes = "an integer tick or a 1-d sequence of integer ticks";

// Takes text, not a number, so that a Python integer too large for any C type can still be shown
// in full.
[[noreturn]] void OutsideTickRange(const std::string& value) {
  throw py::value_error("time " + value + " is outside the 32-bit tick range");
}

// A Python or NumPy integer as a tick; false when `value` is no integer at all.
bool TryTick(py::handle value, TimeValue& t) {
  // Accepts whatever has __index__, such as Python ints and NumPy integer scalars. A float has
  // none, so 1.5 is refused instead of being cut to 1.
  PyObject* index = PyNumber_Index(value.ptr());
  if (!index) {
    // The failed conversion left a Python error set. Evaluate goes on to try the value as a
    // sequence, so it must not stay pending.
    PyErr_Clear();
    return false;
  }
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index, &overflow);
  // PyNumber_Index returned a new reference; it is dropped before the range check, which can
  // throw.
  Py_DECREF(index);
  // On overflow v is -1, which would pass the range test, so the flag has to be tested as well.
  // 2**40 fits a long long and fails on INT32_MAX; 2**70 is caught by the flag.
  if (overflow || v < INT32_MIN || v > INT32_MAX)
    OutsideTickRange(py::str(value).cast<std::string>());
  t = TimeValue(v);
  return true;
}

// For methods that take exactly one time: a sequence is refused here, with its Python type in the
// message. An integer out of range has already raised in TryTick.
TimeValue Tick(py::handle value) {
  TimeValue t = 0;
  if (!TryTick(value, t))
    throw py::value_error("time: expected an integer tick, got a value of type " +
                          py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
  return t;
}

// Integer is the 64-bit type of the array's own signedness, so widening loses nothing before the
// range check.
template <typename Integer>
std::vector<TimeValue> TicksOf(const py::array& a) {
  // The c_style flag gives contiguous elements, so data()[i] is right even for a strided input
  // such as a[::2].
  const auto values = py::array_t<Integer, py::array::c_style | py::array::forcecast>::ensure(a);
  std::vector<TimeValue> ticks;
  for (py::ssize_t i = 0; i < values.size(); ++i) {
    const Integer v = values.data()[i];
    // The lower bound is tested for signed types only: INT32_MIN as a uint64_t wraps to
    // 18446744071562067968, and every ordinary tick would fall below it.
    if (v > Integer(INT32_MAX) || (std::is_signed_v<Integer> && v < Integer(INT32_MIN)))
      OutsideTickRange(std::to_string(v));
    ticks.push_back(TimeValue(v));
  }
  return ticks;
}

std::vector<TimeValue> Ticks(py::handle times) {
  const py::array a = IntegerArray(times, "times", kTimes);
  if (a.ndim() != 1)
    throw py::value_error("times: expected " + std::string(kTimes) + ", got an array of " +
                          std::to_string(a.ndim()) + " dimensions");
  // Read as int64, the unsigned value 2**64 - 1 would become -1 and pass as a valid tick, so
  // unsigned arrays keep their own type until they are checked.
  return a.dtype().kind() == 'u' ? TicksOf<uint64_t>(a) : TicksOf<int64_t>(a);
}

Matrix3 EvaluateAt(const NodeHandle& node, TimeValue t) {
  const NodeInUse use(node);
  return LiveScene::Evaluate(use.Controller(), t);
}

// The values at `ticks`, with the GIL released for a sequence.
std::vector<float> EvaluateAt(const NodeHandle& node, const std::vector<TimeValue>& ticks) {
  // Twelve floats a tick, 4 rows of 3, so the matrix of tick 2 starts at index 24.
  std::vector<float> values(12 * ticks.size());
  // The GIL goes before the node is taken and comes back after it is given up, as locals are
  // destroyed in reverse order. A thread waiting here for a busy node therefore does not hold up
  // the interpreter.
  py::gil_scoped_release released;
  const NodeInUse use(node);
  for (size_t i = 0; i < ticks.size(); ++i)
    WriteMatrix(LiveScene::Evaluate(use.Controller(), ticks[i]), 3, values.data() + 12 * i);
  return values;
}

// A lone integer is tried first and gives a (4, 3) array. Anything else is read as a sequence, so
// a list of one tick still gives (1, 4, 3).
py::object Evaluate(const NodeHandle& node, py::handle times) {
  TimeValue t = 0;
  if (TryTick(times, t)) {
    py::array_t<float> one = MatrixArray(EvaluateAt(node, t));
    size_t first = 0;
    WarnNotFinite("evaluate", CountNotFinite(one.data(), 1, 12, first),
                  "at time " + std::to_string(t));
    return one;
  }
  const std::vector<TimeValue> ticks = Ticks(times);
  py::array_t<float> out = FloatArray(EvaluateAt(node, ticks), {py::ssize_t(ticks.size()), 4, 3});
  size_t first = 0;
  const size_t count = CountNotFinite(out.data(), ticks.size(), 12, first);
  // The count is checked here, although WarnNotFinite ignores zero, because the message reads
  // ticks[first]: for an empty sequence there is no element 0.
  if (count > 0) WarnNotFinite("evaluate", count, "at time " + std::to_string(ticks[first]));
  return out;
}

// The finite test runs on the floats already stored in the matrix, so it also refuses a finite
// double such as 1e39, which is beyond a float's range.
Matrix3 KeyMatrix(py::handle value) {
  const Matrix3 m = ReadMatrices(value, "matrix", false).matrices[0];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      if (!std::isfinite(m.m[r][c]))
        throw py::value_error("matrix[" + std::to_string(r) + "][" + std::to_string(c) +
                              "]: expected a finite number within the range of a float, got " +
                              py::repr(py::float_(m.m[r][c])).cast<std::string>());
  return m;
}

// Edits keep the GIL, which guards the host's animate state that keying goes through.
void SetKey(const NodeHandle& node, py::handle time, py::handle matrix) {
  // Both arguments are converted before the edit begins: a bad one leaves the keys alone, and
  // Python code run by a conversion does not run inside the edit.
  const TimeValue t = Tick(time);
  const Matrix3 value = KeyMatrix(matrix);
  NodeEdit edit(node);
  LiveScene::SetKey(edit.Controller(), t, value);
}

void RemoveKey(const NodeHandle& node, py::handle time) {
  const TimeValue t = Tick(time);
  NodeEdit edit(node);
  // The lookup and the removal share one edit, so the key found here is still there when it is
  // removed. The throw ends the edit as well.
  if (edit.Controller().KeyIndexAt(t) < 0)
    throw py::value_error("no key at time " + std::to_string(t));
  edit.Controller().RemoveKeyAtTime(t);
}

// Works in two steps: times and matrices are copied while the node is in use, then turned into
// tuples and arrays once it is free again.
py::list Keys(const NodeHandle& node) {
  std::vector<std::pair<TimeValue, Matrix3>> values;
  {
    const NodeInUse use(node);
    Control& c = use.Controller();
    for (int k = 0; k < c.KeyCount(); ++k) {
      const TimeValue t = c.KeyTimeAt(k);
      // At its own time a key is inside the key range, so the value is the key's.
      values.emplace_back(t, LiveScene::Evaluate(c, t));
    }
  }
  py::list keys;
  for (const auto& [t, m] : values) keys.append(py::make_tuple(t, MatrixArray(m)));
  return keys;
}

py::array_t<int64_t> Frames(const NodeHandle& node) {
  int64_t tpf = 0, first = 0, last = -1;
  {
    const NodeInUse use(node);
    tpf = use.TicksPerFrame();
    LiveScene::FramesWithin(LiveScene::KeyRange(use.Controller()), int(tpf), first, last);
  }
  // A last frame before the first means that no whole frame fits, and the array is empty. From
  // frame 2 to frame 4 the count is 3, and at 160 ticks a frame the times are 320, 480 and 640.
  const py::ssize_t count = last >= first ? py::ssize_t(last - first + 1) : 0;
  py::array_t<int64_t> ticks(count);
  for (py::ssize_t i = 0; i < count; ++i) ticks.mutable_data()[i] = (first + i) * tpf;
  return ticks;
}

// Takes the controller, not the node, so that Repr can call it under the NodeInUse it already
// holds.
std::string ClassNameOf(Control& controller) {
  CStr name;
  controller.ClassDisplayName(name);
  return name.data();
}

// The temporary NodeInUse lives to the end of the return statement, so the name is copied before
// the controller is given up.
std::string ClassName(const NodeHandle& node) {
  return ClassNameOf(NodeInUse(node).Controller());
}

// A type that has no name is given as its number, so reading out_of_range does not fail on it.
std::string RangeName(int type) {
  const char* name = OutOfRangeName(type);
  return name ? name : std::to_string(type);
}

// Both sides are read under one NodeInUse, and SetOutOfRange writes both under one NodeEdit.
py::tuple GetOutOfRange(const NodeHandle& node) {
  int before = 0, after = 0;
  {
    const NodeInUse use(node);
    before = use.Controller().GetORT(ORT_BEFORE);
    after = use.Controller().GetORT(ORT_AFTER);
  }
  return py::make_tuple(RangeName(before), RangeName(after));
}

// Asks for names from type 1 up until there is none, so the error text follows the name table
// without a list of its own. Type 0 is what RangeType takes as unknown.
std::string RangeNames() {
  std::string names;
  for (int type = 1; OutOfRangeName(type); ++type)
    names += std::string(type > 1 ? ", " : "") + OutOfRangeName(type);
  return names;
}

int RangeType(py::handle value, const char* side) {
  const std::string name = py::isinstance<py::str>(value) ? value.cast<std::string>() : "";
  const int type = OutOfRangeType(name);
  if (type == 0)
    throw py::value_error(std::string("out_of_range.") + side + ": expected one of " +
                          RangeNames() + ", got " + py::repr(value).cast<std::string>());
  return type;
}

void SetOutOfRange(const NodeHandle& node, py::handle value) {
  // A string is a sequence too, and one of two characters would pass as a pair, so it is refused
  // by type. The length is asked only of a sequence.
  if (!py::isinstance<py::sequence>(value) || py::isinstance<py::str>(value) || py::len(value) != 2)
    throw py::value_error("out_of_range: expected a pair (before, after) of names, got " +
                          py::repr(value).cast<std::string>());
  const py::sequence pair = py::reinterpret_borrow<py::sequence>(value);
  // Both names are looked up before the edit, so a bad second name does not leave the first one
  // applied.
  const int before = RangeType(pair[0], "before"), after = RangeType(pair[1], "after");
  NodeEdit edit(node);
  edit.Controller().SetORT(before, ORT_BEFORE);
  edit.Controller().SetORT(after, ORT_AFTER);
}

std::string Name(const NodeHandle& node) {
  return NodeInUse(node).Node().name;
}

std::string Repr(const NodeHandle& node) {
  std::string name, described;
  {
    const NodeInUse use(node);
    name = use.Node().name;
    described = ClassNameOf(use.Controller()) + ", " +
                Counted(uint64_t(use.Controller().KeyCount()), "key");
  }
  return "<xfcontrollers.Node " + py::repr(py::str(name)).cast<std::string>() + ": " + described +
         ">";
}

const char* const kFramesDoc = R"(The tick times of the whole frames from the first key to the last.

At the scene's ticks_per_frame; the times `xfhost eval` samples by default.
An int64 array, empty when no whole frame lies inside the key range.

>>> node.evaluate(node.frames())  # the motion frame by frame)";

}  // namespace

// Sets `one` so that the caller can leave out the tick axis: 5 gives one tick with `one` true, [5]
// the same tick with `one` false.
std::vector<TimeValue> ReadTicks(py::handle times, bool& one) {
  TimeValue t = 0;
  one = TryTick(times, t);
  return one ? std::vector<TimeValue>{t} : Ticks(times);
}

// No constructor is bound, so Python code cannot make a Node by itself and gets one from a scene.
void BindNode(py::module_& module) {
  py::class_<NodeHandle> node(module, "Node", R"(A node of a Scene and its transform controller.

Made by Scene.add_node or found in Scene.nodes; it stays usable as long as
any reference to it is held, and keeps its scene alive. Threads may share it:
its controller is used by one thread at a time, and evaluating a sequence of
ticks releases the GIL.)");
  node.def_property_readonly("name", &Name, "The node's name.")
      .def_property_readonly("controller", &ClassName,
                             "The controller's class: \"Linear Transform\" or \"Smooth "
                             "Transform\".")
      .def_property("out_of_range", &GetOutOfRange, &SetOutOfRange,
                    R"((before, after): what the controller does outside its keys.

Each is one of the scene JSON names: constant, cycle, loop, ping-pong,
linear, identity, relative-repeat.)")
      .def_property_readonly("keys", &Keys, R"(The keys, in time order.

A list of (time, matrix) pairs: time in ticks, matrix a (4, 3) float32
array (three axis rows, then the translation).)")
      .def("frames", &Frames, kFramesDoc)
      .def("__repr__", &Repr);
  // The methods that take array-likes say in their docstrings what they take.
  py::options options;
  // Applies to what is bound from here until `options` is destroyed; the members bound above keep
  // their generated signatures.
  options.disable_function_signatures();
  node.def("set_key", &SetKey, py::arg("time"), py::arg("matrix"),
           R"(set_key(time, matrix)

Make the key at `time` (ticks), or change it, to `matrix`.

matrix: (4, 3), or (4, 4) with a last column 0, 0, 0, 1; finite numbers
within the range of a float32. Keyed as a person keys a value in animate
mode. Raises ValueError for a bad time or matrix.)")
      .def("remove_key", &RemoveKey, py::arg("time"),
           "remove_key(time)\n\nRemove the key at `time` (ticks); ValueError when there is none.")
      .def("evaluate", &Evaluate, py::arg("times"),
           R"(evaluate(times) -> numpy.ndarray of float32

The transform at one tick, or at each of a 1-d sequence of ticks.

Returns a (4, 3) float32 array for one tick and (T, 4, 3) for T ticks, bit
for bit what `xfhost eval` prints. Times outside the 32-bit tick range, or
that are not integers, raise ValueError.)");
}
