#include <bit>
#include <cstdint>

#include "controller/controller_fixture.h"

namespace {

using namespace fixture;

// A value whose first element has the bits of the set command (3, a denormal float), as a
// bare matrix would be mistaken for a set packet.
Matrix3 WithSetCommandBits(Matrix3 m) {
  m.m[0][0] = std::bit_cast<float>(uint32_t{3});
  return m;
}

// Resampling takes such values over as they are: from keys, and as a constant.
TEST(ResampleSetBits, ValuesWithTheSetCommandBitsAreTakenOverAsTheyAre) {
  const Matrix3 first = WithSetCommandBits(Translation(1, 2, 3));
  const Matrix3 second = WithSetCommandBits(Scale(2));
  SmoothTransform keyed(0);
  AddKey(keyed, 0, first);
  AddKey(keyed, 4800, second);
  LinearTransform c(0);
  c.CopyFrom(&keyed);
  ASSERT_EQ(c.KeyCount(), 2);
  EXPECT_EQ(c.keys[0].value, EvaluateAbsolute(keyed, 0));
  EXPECT_EQ(c.keys[1].value, EvaluateAbsolute(keyed, 4800));
  EXPECT_EQ(std::bit_cast<uint32_t>(c.keys[1].value.m[0][0]), 3u);

  SmoothTransform constant(0);
  constant.cachedValue = first;
  LinearTransform d(0);
  d.CopyFrom(&constant);
  EXPECT_EQ(d.KeyCount(), 0);
  EXPECT_EQ(d.cachedValue, EvaluateAbsolute(constant, 0));
  EXPECT_EQ(std::bit_cast<uint32_t>(d.cachedValue.m[0][0]), 3u);
}

}  // namespace
