// Twelve arbitrary floats, an exponent and a flags word through the affine matrix power in
// both modes. The engine must always write a result and give the same bits for the same call
// however it is reached: the free functions, the in-place form and a kept AffinePower.
#include <cstddef>
#include <cstdint>

#include "engine/affine_power.h"
#include "engine/power_facade.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/parameter_source.h"

namespace {

Matrix3 PowerInMode(const Matrix3& m, double u, int mode) {
  SetPowerMode(mode);
  const Matrix3 result = AffinePow(m, u);
  FUZZ_CHECK(result.flags == (m.flags & ~Matrix3::IDENT_BITS),
             "the result does not carry the source's flags without the identity bits");
  Matrix3 inPlace = m;
  inPlace.flags &= ~Matrix3::IDENT_BITS;
  AffinePowInPlace(inPlace, u);
  FUZZ_CHECK(SameBits(result, inPlace), "AffinePow and AffinePowInPlace differ");
  const AffinePower kept(m, PowerModeFrom(mode));
  FUZZ_CHECK(SameBits(kept(u), result), "a kept AffinePower and AffinePow differ");
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteSource in(data, size);
  Matrix3 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = in.RawFloat();
  const double u = in.RawDouble();
  m.flags = in.Word();

  const Matrix3 rotations = PowerInMode(m, u, 0);
  const Matrix3 plain = PowerInMode(m, u, 1);
  // A second round after calls with other state must give the same bits.
  FUZZ_CHECK(SameBits(PowerInMode(m, u, 0), rotations), "mode 0 is not repeatable");
  FUZZ_CHECK(SameBits(PowerInMode(m, u, 1), plain), "mode 1 is not repeatable");
  SetPowerMode(1);
  return 0;
}
