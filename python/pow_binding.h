#pragma once

#include <pybind11/pybind11.h>

// Adds pow(m, u, mode=0) to the module.
void BindPow(pybind11::module_& module);
