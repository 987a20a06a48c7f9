#pragma once

#include <cstdint>
#include <vector>

#include "engine/affine64.h"
#include "engine/power_mode.h"
#include "fuzz/parameter_source.h"
#include "hostapi/matrix3.h"

// A batch of matrices for the batch decomposition, decoded from bytes:
//   byte 0: bit 0 set: Affine64 entries, else Matrix3; bit 1 set: plain mode, else the mode
//           that rotates negatives
//   byte 1: the lane width asked for, a signed byte
//   byte 2: the number of matrices, modulo kMaxBatch + 1
// then per matrix a kind byte (MatrixKind in its low two bits; for Matrix3, bit 7 set: a flags
// word follows) and its operands:
//   kRaw:     12 entries by their bits (4 bytes each for floats, 8 for doubles)
//   kEdge: 12 bytes, each an index into the table of edge values
//   kPlain:   a seed word for a seeded random turn, scale, shear and translation
//   kMixed:   a seed word as kPlain, then a 2-byte mask of entries to replace, each by a tag
//             byte: even, the edge value tag / 2; odd, raw bits that follow
// Bytes that run out read as zeros.

constexpr int kMaxBatch = 19;

enum class MatrixKind : uint8_t { kRaw = 0, kEdge = 1, kPlain = 2, kMixed = 3 };
constexpr uint8_t kFlagsFollow = 0x80;

struct MatrixBatch {
  bool doubles = false;
  PowerMode mode = PowerMode::kRotateNegatives;
  int width = 1;
  std::vector<Matrix3> floats;     // when !doubles
  std::vector<Affine64> elements;  // when doubles
};

MatrixBatch DecodeMatrixBatch(ParameterSource& in);

// Edge values: signed zeros, ones, NaNs of several payloads and both signs, infinities,
// the largest, smallest normal and subnormal numbers, the engine's thresholds and the
// neighbours of 1, by their bits in each type.
int EdgeValueCount();
float EdgeFloat(int index);
double EdgeDouble(int index);

// The matrix a kPlain seed stands for: in double, and rounded to float.
Affine64 PlainMatrix(uint32_t seed);
