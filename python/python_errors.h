#pragma once

#include <pybind11/pybind11.h>

#include <string>

// pybind11 has no OSError of its own: raise the built-in one with `message`.
[[noreturn]] inline void RaiseOSError(const std::string& message) {
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw pybind11::error_already_set();
}
