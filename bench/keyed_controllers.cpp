/*
 * Builds controllers keyed with matrices from the mix, and the times and saved bytes that go with
 * them. Key i sits at tick i * spacing, and the time functions assume that layout, so a controller
 * and its times must be made with the same n and spacing. Generators are seeded from n, so
 * repeated runs use the same times.
 */
#include "keyed_controllers.h"

#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <utility>

#include "host/scene_file.h"
#include "matrix_classes.h"
#include "schemes/linear_transform.h"
#include "schemes/smooth_transform.h"

namespace {

constexpr int kTimeCount = 1024;

MatrixKeyControl* NewController(Scheme scheme) {
  if (scheme == Scheme::kLinear) return new LinearTransform(0);
  return new SmoothTransform(0);
}

// Keys appended in time order, then every segment computed once, as a load does.
void AddKeys(MatrixKeyControl& c, int n, int spacing) {
  const std::vector<PowerCase>& mix = BenchmarkMix().cases;
  for (int i = 0; i < n; ++i)
    c.InsertKeyAt(c.keys.Count(), MatrixKey(i * spacing, mix[i % mix.size()].m));
  for (int i = 0; i < n; ++i) c.ComputeSegment(i);
  // Leaves no cached result valid, so the first evaluation has to compute.
  c.cacheValidity = NEVER;
}

}  // namespace

MatrixKeyControl* MakeKeyedController(Scheme scheme, int n, int spacing) {
  MatrixKeyControl* c = NewController(scheme);
  AddKeys(*c, n, spacing);
  return c;
}

MatrixKeyControl& SharedKeyedController(Scheme scheme, int n, int spacing) {
  static std::map<std::tuple<Scheme, int, int>, std::unique_ptr<MatrixKeyControl>> built;
  // Indexing creates an empty slot on first use. Callers share the object, so settings they change
  // persist.
  std::unique_ptr<MatrixKeyControl>& slot = built[{scheme, n, spacing}];
  if (!slot) slot.reset(MakeKeyedController(scheme, n, spacing));
  return *slot;
}

std::vector<TimeValue> TimesBetweenKeys(int n, int spacing) {
  std::mt19937 rng(static_cast<unsigned>(n));
  std::uniform_int_distribution<int> segment(0, n - 2);
  // Leaves out 0 and spacing, the keys themselves: at spacing 4800, segment 2 with offset 4799
  // gives 14399, one tick before key 3.
  std::uniform_int_distribution<int> offset(1, spacing - 1);
  std::vector<TimeValue> times;
  while (static_cast<int>(times.size()) < kTimeCount) {
    const int s = segment(rng);
    const int o = offset(rng);
    const TimeValue t = s * spacing + o;
    // Needs two distinct times to choose from, or the loop never ends; n = 2 with spacing 2 offers
    // only tick 1.
    if (times.empty() || times.back() != t) times.push_back(t);
  }
  return times;
}

std::vector<TimeValue> TimesAfterKeys(int n) {
  std::mt19937 rng(static_cast<unsigned>(n) + 1);
  std::uniform_int_distribution<int> offset(1, 10 * kTicksBetweenKeys);
  // Assumes the default spacing: for n = 2 the last key is at 4800 and the times run from 4801 to
  // 52800.
  const TimeValue last = (n - 1) * kTicksBetweenKeys;
  std::vector<TimeValue> times;
  while (static_cast<int>(times.size()) < kTimeCount) {
    const TimeValue t = last + offset(rng);
    if (times.empty() || times.back() != t) times.push_back(t);
  }
  return times;
}

std::vector<uint8_t> SavedKeys(Scheme scheme, int n) {
  std::unique_ptr<MatrixKeyControl> c(NewController(scheme));
  const std::vector<PowerCase>& mix = BenchmarkMix().cases;
  for (int i = 0; i < n; ++i)
    c->InsertKeyAt(c->keys.Count(), MatrixKey(i * kTicksBetweenKeys, mix[i % mix.size()].m));
  MemorySave save;
  c->Save(&save);
  return save.Bytes();
}
