#pragma once

#include <cstddef>
#include <cstdint>

#include "hostapi/matrix3.h"

// Commands of a transform-change packet.
inline constexpr uint32_t XFORM_MOVE = 0;
inline constexpr uint32_t XFORM_ROTATE = 1;
inline constexpr uint32_t XFORM_SCALE = 2;
inline constexpr uint32_t XFORM_SET = 3;

// The host's record of an interactive change to a node transform, as a relative set
// request carries it.
struct TransformChangePacket {
  uint32_t command = XFORM_SET;
  Matrix3 frame;      // the frame the change is expressed against
  Matrix3 axisFrame;  // the axis frame of move, rotate and scale; the new value for set
  Point3 vector;      // the move offset or the scale factors
  uint8_t hostData[16] = {};
  Point3 axis;         // the rotation axis
  float angle = 0.0f;  // the rotation angle in radians
};
static_assert(offsetof(TransformChangePacket, frame) == 4);
static_assert(offsetof(TransformChangePacket, axisFrame) == 56);
static_assert(offsetof(TransformChangePacket, vector) == 108);
static_assert(offsetof(TransformChangePacket, axis) == 136);
static_assert(offsetof(TransformChangePacket, angle) == 148);
static_assert(sizeof(TransformChangePacket) == 152);
