#pragma once

#include <pybind11/pybind11.h>

// LiveBatch: every live object of a Blender scene posed by one call a frame.
void BindLiveBatch(pybind11::module_& module);
