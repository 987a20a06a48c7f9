#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>

namespace py = pybind11;

// numpy.asarray(value) when its elements are real numbers (integers or floats). Anything numpy
// cannot make a regular array of, and booleans, complex numbers, strings and objects, raise
// ValueError "<name>: expected <expected>, got ...".
py::array RealArray(py::handle value, const std::string& name, const std::string& expected);

// The same for integers only.
py::array IntegerArray(py::handle value, const std::string& name, const std::string& expected);
