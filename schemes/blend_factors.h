#pragma once

// What a smooth segment's blend needs besides the time, in float (Matrix3) or in double
// (Affine64): none of it depends on where in the segment the blend is evaluated.

// The start key's carry by the end key's velocity for 2T/pi seconds, and its inverse.
template <class M>
struct Carry {
  M forward, inverse;
};

template <class M>
struct BlendFactors {
  Carry<M> carry;
  M P;     // the start velocity raised to 2T/pi
  M back;  // its inverse, which carries the end key back
  M Ks;    // the carried start key
  M Ke;    // the carried end key
  M Y;     // the blend operand between them, raised to the easing weight
};
