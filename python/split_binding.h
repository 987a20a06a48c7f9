#pragma once

#include <pybind11/pybind11.h>

// Adds the glTF export's splits of a matrix into translation, rotation and scale nodes:
// split_exact, ExactSplitter and split_flat.
void BindSplit(pybind11::module_& module);
