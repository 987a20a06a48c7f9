/*
 * Checks three helpers that prepare animation times for export, counted at 4800 ticks to the
 * second. The first merges the range's ends, the step grid and the keys inside the range into one
 * ascending list without duplicates. The second turns ticks into float seconds, and the third
 * looks for neighbouring times that become equal once converted.
 */
#include <gtest/gtest.h>

#include "gltf/export_times.h"

namespace gltf_export {
namespace {

struct TimesCase {
  const char* name;
  int64_t start, end, step;
  std::vector<int64_t> keys;
  std::vector<int64_t> expected;
};

TEST(SampleTimes, StepsBothEndsAndKeys) {
  const TimesCase cases[] = {
      {"on the grid", 0, 480, 160, {0, 480}, {0, 160, 320, 480}},
      {"a key between samples", 0, 480, 160, {0, 100, 480}, {0, 100, 160, 320, 480}},
      {"an end off the grid", 0, 500, 160, {}, {0, 160, 320, 480, 500}},
      {"keys outside the range", 160, 320, 160, {0, 200, 480}, {160, 200, 320}},
      {"a single time", 2400, 2400, 160, {2400}, {2400}},
      {"negative ticks", -320, 0, 160, {-100}, {-320, -160, -100, 0}},
      {"a key on a sample", 0, 320, 160, {160, 160}, {0, 160, 320}},
  };
  for (const TimesCase& c : cases)
    EXPECT_EQ(SampleTimes(c.start, c.end, c.step, c.keys), c.expected) << c.name;
}

TEST(GltfSeconds, DividesTicksBy4800) {
  EXPECT_EQ(GltfSeconds(4800), 1.0f);
  EXPECT_EQ(GltfSeconds(2400), 0.5f);
  EXPECT_EQ(GltfSeconds(160), float(1.0 / 30));
}

TEST(FirstIndistinctTime, FindsTicksThatAFloatCannotTellApart) {
  EXPECT_EQ(FirstIndistinctTime({0, 1, 2, 4800}), 0u);
  // Near 2^31 ticks (about 447,000 s) a float's step is 1/32 s, i.e. 150 ticks.
  EXPECT_EQ(FirstIndistinctTime({0, 2147483000, 2147483001}), 2u);
  // These two are 1000 ticks apart, several float steps, so they stay distinct and the result is
  // 0, meaning no clash.
  EXPECT_EQ(FirstIndistinctTime({2147482000, 2147483000}), 0u);
}

}  // namespace
}  // namespace gltf_export
