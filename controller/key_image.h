#pragma once

#include <cstdint>

#include "controller/matrix_key.h"
#include "hostapi/interval.h"

// The stored images of the controller's data, little-endian whatever the machine.
inline constexpr uint32_t kMatrixImageSize = 52;
inline constexpr uint32_t kIntervalImageSize = 8;
inline constexpr uint32_t kKeyImageSize = 80;

void EncodeMatrix(const Matrix3& m, uint8_t* out);
Matrix3 DecodeMatrix(const uint8_t* in);
void EncodeInterval(const Interval& interval, uint8_t* out);
Interval DecodeInterval(const uint8_t* in);
// The padding words are written as zeros, and so is the duration of a last key, which no
// reader may use.
void EncodeKey(const MatrixKey& key, bool last, uint8_t* out);
MatrixKey DecodeKey(const uint8_t* in);
