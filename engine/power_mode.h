#pragma once

// How a power treats negative real eigenvalues. kRotateNegatives turns a pair of them into a
// real rotation of their plane, so that a half turn raised to 0.5 is a quarter turn;
// kPlain keeps their principal complex powers, of which only the real parts reach the result.
enum class PowerMode { kRotateNegatives = 0, kPlain = 1 };

// The mode an integer names: 0 rotates negatives, any other value is plain.
constexpr PowerMode PowerModeFrom(int mode) {
  return mode == 0 ? PowerMode::kRotateNegatives : PowerMode::kPlain;
}
