// Evaluation as a viewport plays: consecutive ticks (or frames) through segments of 29 frames
// at 160 ticks a frame, and random access over the same keys. Each reports per evaluation the
// heap allocations and the engine's decompositions and raises, which say where the time goes
// whatever the machine's load.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "allocation_counter.h"
#include "benchmarks.h"
#include "keyed_controllers.h"
#include "power_call_counter.h"

namespace {

// 99 segments: more than a controller keeps at once, fewer than fit in the caches.
constexpr int kPlaybackKeys = 100;

const char* SchemeName(Scheme s) {
  return s == Scheme::kLinear ? "Linear" : "Smooth";
}

// Allocations and power calls from construction to Report, divided by the iterations.
class PerEvaluation {
 public:
  PerEvaluation() : allocations_(HeapAllocations()), calls_(PowerCalls()) {}
  void Report(benchmark::State& state) const {
    const double n = static_cast<double>(state.iterations());
    const PowerCallCount calls = PowerCalls();
    state.counters["allocs_per_eval"] = static_cast<double>(HeapAllocations() - allocations_) / n;
    state.counters["decompositions_per_eval"] =
        static_cast<double>(calls.decompositions - calls_.decompositions) / n;
    state.counters["raises_per_eval"] = static_cast<double>(calls.raises - calls_.raises) / n;
    state.SetItemsProcessed(state.iterations());
  }

 private:
  long long allocations_;
  PowerCallCount calls_;
};

MatrixKeyControl& PlaybackController(Scheme scheme) {
  return SharedKeyedController(scheme, kPlaybackKeys, kPlaybackTicksBetweenKeys);
}

// From the first key to the last, `step` ticks at a time, and round again.
void Playback(benchmark::State& state, Scheme scheme, int step) {
  MatrixKeyControl& c = PlaybackController(scheme);
  const TimeValue end = (kPlaybackKeys - 1) * kPlaybackTicksBetweenKeys;
  TimeValue t = 0;
  const PerEvaluation tally;
  for (auto _ : state) {
    Matrix3 m(1);
    Interval valid = FOREVER;
    c.EvaluateAt(t, &m, valid, CTRL_ABSOLUTE);
    benchmark::DoNotOptimize(m);
    t = t + step >= end ? 0 : t + step;
  }
  tally.Report(state);
}

void RandomAccess(benchmark::State& state, Scheme scheme) {
  MatrixKeyControl& c = PlaybackController(scheme);
  const std::vector<TimeValue> times = TimesBetweenKeys(kPlaybackKeys, kPlaybackTicksBetweenKeys);
  std::size_t i = 0;
  const PerEvaluation tally;
  for (auto _ : state) {
    Matrix3 m(1);
    Interval valid = FOREVER;
    c.EvaluateAt(times[i], &m, valid, CTRL_ABSOLUTE);
    benchmark::DoNotOptimize(m);
    i = i + 1 == times.size() ? 0 : i + 1;
  }
  tally.Report(state);
}

}  // namespace

void RegisterPlaybackBenchmarks() {
  for (Scheme s : {Scheme::kLinear, Scheme::kSmooth}) {
    const std::string scheme = SchemeName(s);
    benchmark::RegisterBenchmark(("Playback/" + scheme + "/ticks").c_str(),
                                 [s](benchmark::State& st) { Playback(st, s, 1); });
    benchmark::RegisterBenchmark(("Playback/" + scheme + "/frames").c_str(),
                                 [s](benchmark::State& st) { Playback(st, s, kTicksPerFrame); });
    benchmark::RegisterBenchmark(("RandomAccess/" + scheme).c_str(),
                                 [s](benchmark::State& st) { RandomAccess(st, s); });
  }
}
