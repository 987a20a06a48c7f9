#pragma once

// Arguments taken as Python objects and converted here, so that a wrong type raises TypeError
// in the module's words ("ticks_per_frame: expected an integer, got float 24.0") rather than
// pybind11's list of the signatures it could not match.

#include <pybind11/pybind11.h>

#include <filesystem>
#include <string>
#include <vector>

namespace py = pybind11;

// "float 24.0": the type's name and the value's repr, shortened when long.
inline std::string Described(py::handle value) {
  std::string text = py::repr(value).cast<std::string>();
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>() + " " + text;
}

[[noreturn]] inline void WrongType(const std::string& name, const char* expected,
                                   py::handle value) {
  throw py::type_error(name + ": expected " + expected + ", got " + Described(value));
}

// A Python or NumPy integer (not a bool, not a float with an integer value).
inline long long IntegerArgument(py::handle value, const std::string& name) {
  if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
    WrongType(name, "an integer", value);
  PyObject* index = PyNumber_Index(value.ptr());
  if (!index) throw py::error_already_set();
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(index, &overflow);
  Py_DECREF(index);
  if (overflow)
    throw py::value_error(name + ": " + py::repr(value).cast<std::string>() + " is too large");
  return v;
}

inline std::string StringArgument(py::handle value, const std::string& name) {
  if (!PyUnicode_Check(value.ptr())) WrongType(name, "a string", value);
  return value.cast<std::string>();
}

// A str or an os.PathLike (pathlib.Path), as open() takes them.
inline std::filesystem::path PathArgument(py::handle value, const std::string& name) {
  PyObject* path = PyOS_FSPath(value.ptr());
  if (!path) {
    PyErr_Clear();
    WrongType(name, "a path (str or os.PathLike)", value);
  }
  const py::object owned = py::reinterpret_steal<py::object>(path);
  if (!PyUnicode_Check(path)) WrongType(name, "a path given as text, not bytes", value);
  return std::filesystem::path(owned.cast<std::string>());
}

// The nodes argument of the scene's writers: None for every node, one name, or an iterable of
// names.
inline std::vector<std::string> NodeNames(py::handle nodes) {
  std::vector<std::string> names;
  if (nodes.is_none()) return names;
  if (PyUnicode_Check(nodes.ptr())) return {nodes.cast<std::string>()};
  for (py::handle name : py::iter(nodes)) names.push_back(StringArgument(name, "nodes[...]"));
  return names;
}
