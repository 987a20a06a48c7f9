/*
 * Passes a Python value through numpy.asarray and accepts it by the kind of its dtype. The two
 * public functions differ only in that the integer one then refuses floats, and both report
 * failures as ValueErrors worded from the caller's name and expectation.
 */
#include "python/numpy_input.h"

namespace {

std::string TypeName(py::handle value) {
  return py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>();
}

std::string Got(py::handle value, const py::array& a) {
  // A plain Python scalar becomes a 0-d array, so the message names its Python type: "abc" is
  // reported as str, not as a string dtype.
  if (a.ndim() == 0 && !py::isinstance<py::array>(value))
    return "a value of type " + TypeName(value);
  return "an array of dtype " + py::str(a.dtype()).cast<std::string>();
}

py::array AsArray(py::handle value, const std::string& name, const std::string& expected,
                  const char* kinds) {
  py::object array;
  try {
    array = py::module_::import("numpy").attr("asarray")(value);
  } catch (py::error_already_set&) {
    throw py::value_error(name + ": expected " + expected + ", got a " + TypeName(value) +
                          " that numpy cannot read as a regular array");
  }
  py::array a = array.cast<py::array>();
  const char kind = a.dtype().kind();
  // `kinds` lists NumPy's kind letters: i for signed, u for unsigned, f for floating. Booleans
  // (b), complex numbers (c) and objects (O) are not in it.
  if (std::string(kinds).find(kind) == std::string::npos)
    throw py::value_error(name + ": expected " + expected + ", got " + Got(value, a));
  return a;
}

}  // namespace

py::array RealArray(py::handle value, const std::string& name, const std::string& expected) {
  return AsArray(value, name, expected, "iuf");
}

py::array IntegerArray(py::handle value, const std::string& name, const std::string& expected) {
  // An empty list comes out of numpy as floats, and holds no number that is not an integer.
  py::array a = AsArray(value, name, expected, "iuf");
  // Floats are refused even when their values are whole, so [1.0, 2.0] fails while [] passes.
  if (a.dtype().kind() == 'f' && a.size() != 0)
    throw py::value_error(name + ": expected " + expected + ", got " + Got(value, a));
  return a;
}
