#pragma once

#include <pybind11/pybind11.h>

#include <cmath>
#include <cstddef>
#include <string>

// pybind11 has no OSError of its own: raise the built-in one with `message`.
[[noreturn]] inline void RaiseOSError(const std::string& message) {
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw pybind11::error_already_set();
}

// The number of matrices among `count` of `size` floats each that hold a NaN or an infinity,
// and the index of the first.
inline size_t CountNotFinite(const float* values, size_t count, size_t size, size_t& first) {
  size_t found = 0;
  for (size_t i = 0; i < count; ++i) {
    bool finite = true;
    for (size_t k = 0; k < size && finite; ++k) finite = std::isfinite(values[i * size + k]);
    if (!finite && found++ == 0) first = i;
  }
  return found;
}

// Results that are not finite are returned as they are, with a RuntimeWarning, as NumPy does;
// `what` says where the first is. A warning turned into an error raises it.
inline void WarnNotFinite(const char* call, size_t count, const std::string& what) {
  if (count == 0) return;
  const std::string message = std::string(call) + ": " + std::to_string(count) +
                              (count == 1 ? " result is" : " results are") +
                              " not finite; the first " + what;
  if (PyErr_WarnEx(PyExc_RuntimeWarning, message.c_str(), 1) != 0)
    throw pybind11::error_already_set();
}

// A UserWarning; a warning turned into an error raises it.
inline void Warn(const std::string& message) {
  if (PyErr_WarnEx(PyExc_UserWarning, message.c_str(), 1) != 0) throw pybind11::error_already_set();
}
