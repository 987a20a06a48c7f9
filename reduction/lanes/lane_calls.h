#pragma once

// The library calls of the lane reduction, made one lane at a time. Compiled for the baseline
// instruction set like the rest of the engine, so that each lane gets exactly the one-matrix
// code's result (hypot is not correctly rounded: a vector version would differ).

// std::hypot (x, y).
double LaneHypot(double x, double y);
// The engine's principal complex square root, Sqrt (re + i im), into out[0] + i out[1].
void LaneComplexSqrt(double re, double im, double out[2]);
// The next double above a towards +infinity.
double LaneNextUp(double a);
