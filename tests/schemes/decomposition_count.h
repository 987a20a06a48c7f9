#pragma once

#include "engine/power_mode.h"

// The decompositions made one matrix at a time (DecomposeAffine, float and double) in each
// mode, by anyone in this test program: the link wraps the engine's entry points (see
// tests/CMakeLists.txt). Batches go their own way and are not counted. One thread.
long long OneByOneDecompositions(PowerMode mode);
