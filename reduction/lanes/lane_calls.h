#pragma once

// The calls of the lane reduction into code shared with the one-matrix path, made one lane at
// a time and compiled for the baseline instruction set like the rest of the engine. (hypot
// itself, which is not correctly rounded and so has no vector form, the kernels call in the
// C library directly, lane by lane.)
// The engine's principal complex square root, Sqrt (re + i im), into out[0] + i out[1].
void LaneComplexSqrt(double re, double im, double out[2]);
// The next double above a towards +infinity.
double LaneNextUp(double a);
