/*
 * Checks how an export picks its sample times and turns them into float seconds. Each range, step
 * and key list goes through both the function that returns a whole list and the clock that is
 * advanced one time at a time, and both must match one expected list. The remaining tests cover
 * the division into seconds and the search for ticks that become equal as floats.
 */
#include <gtest/gtest.h>

#include "gltf/export_sample_clock.h"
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
  // Keys may repeat or lie outside the range: from 0 to 100 by 30, -5 and 130 are dropped and 10
  // appears once.
  const TimesCase cases[] = {
      {"on the grid", 0, 480, 160, {0, 480}, {0, 160, 320, 480}},
      {"a key between samples", 0, 480, 160, {0, 100, 480}, {0, 100, 160, 320, 480}},
      {"an end off the grid", 0, 500, 160, {}, {0, 160, 320, 480, 500}},
      {"keys outside the range", 160, 320, 160, {0, 200, 480}, {160, 200, 320}},
      {"a single time", 2400, 2400, 160, {2400}, {2400}},
      {"negative ticks", -320, 0, 160, {-100}, {-320, -160, -100, 0}},
      {"a key on a sample", 0, 320, 160, {160, 160}, {0, 160, 320}},
      {"keys between and past the end",
       0,
       100,
       30,
       {-5, 10, 10, 95, 100, 130},
       {0, 10, 30, 60, 90, 95, 100}},
      {"a step past the end", -7, 9, int64_t(1) << 40, {3}, {-7, 3, 9}},
  };
  for (const TimesCase& c : cases) {
    EXPECT_EQ(SampleTimes(c.start, c.end, c.step, c.keys), c.expected) << c.name;
    // The streamed export tells the same times one at a time.
    const SampleClock clock(c.start, c.end, c.step, c.keys);
    std::vector<int64_t> told;
    for (SampleClock::Cursor at = clock.Begin(); !at.Done(); at.Advance())
      told.push_back(at.Time());
    EXPECT_EQ(told, c.expected) << c.name;
    // The count must agree without walking a cursor.
    EXPECT_EQ(clock.Count(), c.expected.size()) << c.name;
  }
}

TEST(GltfSeconds, DividesTicksBy4800) {
  EXPECT_EQ(GltfSeconds(4800), 1.0f);
  EXPECT_EQ(GltfSeconds(2400), 0.5f);
  EXPECT_EQ(GltfSeconds(160), float(1.0 / 30));
}

TEST(FirstIndistinctTime, FindsTicksThatAFloatCannotTellApart) {
  // The result is the index of the later tick of the pair, and 0 means that all differ.
  EXPECT_EQ(FirstIndistinctTime({0, 1, 2, 4800}), 0u);
  // Near 2^31 ticks (about 447,000 s) a float's step is 1/32 s, i.e. 150 ticks.
  EXPECT_EQ(FirstIndistinctTime({0, 2147483000, 2147483001}), 2u);
  EXPECT_EQ(FirstIndistinctTime({2147482000, 2147483000}), 0u);
}

}  // namespace
}  // namespace gltf_export
