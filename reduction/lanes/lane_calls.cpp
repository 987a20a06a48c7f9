/*
 * Takes one lane's value through the engine's Sqrt or std::nextafter as plain doubles.
 */
#include "reduction/lanes/lane_calls.h"

#include <cmath>

#include "complex/complex.h"

void LaneComplexSqrt(double re, double im, double out[2]) {
  const Complex root = Sqrt(Complex(re, im));
  out[0] = root.re;
  out[1] = root.im;
}

double LaneNextUp(double a) {
  return std::nextafter(a, INFINITY);
}
