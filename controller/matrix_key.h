#pragma once

#include <cstddef>
#include <cstdint>

#include "hostapi/matrix3.h"
#include "hostapi/time_value.h"

// One key: an affine transform at a tick time. `duration` (seconds to the next key) belongs
// to the interpolation scheme, which writes it for every key that has a following key.
struct MatrixKey {
  int32_t time = 0;
  double duration = 0.0;
  Matrix3 value;  // flags word included
  int32_t selected = 0;
  int32_t marked = 0;

  MatrixKey() = default;
  MatrixKey(TimeValue t, const Matrix3& m) : time(t), value(m) {}
};

// The layout is the key's stored image: time, padding, duration, value, selected, marked,
// padding.
static_assert(sizeof(MatrixKey) == 80);
static_assert(offsetof(MatrixKey, duration) == 8);
static_assert(offsetof(MatrixKey, value) == 16);
static_assert(offsetof(MatrixKey, selected) == 68);
static_assert(offsetof(MatrixKey, marked) == 72);
