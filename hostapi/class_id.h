#pragma once

#include <cstdint>

// A class identity: two 32-bit words.
class Class_ID {
 public:
  constexpr Class_ID() = default;
  constexpr Class_ID(uint32_t a, uint32_t b) : a_(a), b_(b) {}
  constexpr uint32_t PartA() const { return a_; }
  constexpr uint32_t PartB() const { return b_; }
  friend constexpr bool operator==(const Class_ID&, const Class_ID&) = default;

 private:
  uint32_t a_ = 0;
  uint32_t b_ = 0;
};

using SClass_ID = uint32_t;
// The superclass of controllers of a whole node transform (a Matrix3 value).
inline constexpr SClass_ID CTRL_MATRIX3_CLASS_ID = 0x9008;
