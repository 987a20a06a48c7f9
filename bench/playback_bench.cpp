// Evaluation as a viewport plays: consecutive ticks (or frames) through segments of 29 frames
// at 160 ticks a frame, and random access over the same keys. Each reports per evaluation its
// time in whole power calls timed in the same loop, the heap allocations, and the engine's
// decompositions and raises, which say where the time goes whatever the machine's load.

#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "benchmarks.h"
#include "controller/prepare_evaluations.h"
#include "engine/power_facade.h"
#include "keyed_controllers.h"
#include "matrix_classes.h"
#include "power_call_counter.h"

namespace {

using Clock = std::chrono::steady_clock;

// 99 segments: more than a controller keeps at once, fewer than fit in the caches.
constexpr int kPlaybackKeys = 100;
// Every kCheckEvery evaluations the loop looks at the clock; once kBurstEvery has passed
// since the last burst of kBurstCalls power calls, it times another.
constexpr long long kCheckEvery = 64;
constexpr auto kBurstEvery = std::chrono::milliseconds(2);
constexpr int kBurstCalls = 16;

const char* SchemeName(Scheme s) {
  return s == Scheme::kLinear ? "Linear" : "Smooth";
}

// The unit of "power calls per evaluation": whole AffinePow calls on the mix, timed in short
// bursts between the evaluations with the benchmark's timing paused, so that the unit and
// the evaluations it divides see the same load on a shared machine.
class PowerCallUnit {
 public:
  // Times one burst; returns the wall time it took, pausing included.
  Clock::duration Burst(benchmark::State& state) {
    const Clock::time_point outer = Clock::now();
    state.PauseTiming();
    const std::vector<PowerCase>& mix = BenchmarkMix().cases;
    const PowerCallCount calls = PowerCalls();
    const long long allocations = HeapAllocations();
    SetPowerMode(0);
    const Clock::time_point begin = Clock::now();
    for (int k = 0; k < kBurstCalls; ++k) {
      Matrix3 m = AffinePow(mix[next_].m, mix[next_].u);
      benchmark::DoNotOptimize(m);
      next_ = next_ + 1 == mix.size() ? 0 : next_ + 1;
    }
    timed_ += Clock::now() - begin;
    calls_ += kBurstCalls;
    asideCalls_.decompositions += PowerCalls().decompositions - calls.decompositions;
    asideCalls_.raises += PowerCalls().raises - calls.raises;
    asideAllocations_ += HeapAllocations() - allocations;
    state.ResumeTiming();
    return Clock::now() - outer;
  }
  double Nanoseconds() const {
    return calls_ ? std::chrono::duration<double, std::nano>(timed_).count() / calls_ : kNaN;
  }
  // What the bursts added to the process's counts, to be left out of the evaluations'.
  const PowerCallCount& AsideCalls() const { return asideCalls_; }
  long long AsideAllocations() const { return asideAllocations_; }

 private:
  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  std::size_t next_ = 0;
  Clock::duration timed_{0};
  long long calls_ = 0;
  PowerCallCount asideCalls_;
  long long asideAllocations_ = 0;
};

// Runs evaluate(i) once per iteration, with bursts of the unit in between, and reports per
// evaluation: power calls (by the unit), heap allocations, decompositions and raises.
template <typename Evaluate>
void TimeEvaluations(benchmark::State& state, Evaluate evaluate) {
  PowerCallUnit unit;
  const long long allocations = HeapAllocations();
  const PowerCallCount calls = PowerCalls();
  const Clock::time_point start = Clock::now();
  Clock::time_point lastBurst = start - kBurstEvery;  // the first check times a burst
  Clock::duration aside{0};
  long long i = 0;
  for (auto _ : state) {
    evaluate(i);
    if (i++ % kCheckEvery == 0 && Clock::now() - lastBurst >= kBurstEvery) {
      aside += unit.Burst(state);
      lastBurst = Clock::now();
    }
  }
  // Read before the counters below are made: making them allocates.
  const Clock::time_point end = Clock::now();
  const long long allocationsNow = HeapAllocations();
  const PowerCallCount now = PowerCalls();
  const double evaluations = static_cast<double>(state.iterations());
  const double ns = std::chrono::duration<double, std::nano>(end - start - aside).count();
  const auto per = [evaluations](long long count) {
    return static_cast<double>(count) / evaluations;
  };
  state.counters["power_calls_per_eval"] = ns / evaluations / unit.Nanoseconds();
  state.counters["power_call_ns"] = unit.Nanoseconds();
  state.counters["allocs_per_eval"] = per(allocationsNow - allocations - unit.AsideAllocations());
  state.counters["decompositions_per_eval"] =
      per(now.decompositions - calls.decompositions - unit.AsideCalls().decompositions);
  state.counters["raises_per_eval"] = per(now.raises - calls.raises - unit.AsideCalls().raises);
  state.SetItemsProcessed(state.iterations());
}

MatrixKeyControl& PlaybackController(Scheme scheme) {
  return SharedKeyedController(scheme, kPlaybackKeys, kPlaybackTicksBetweenKeys);
}

void EvaluateAt(MatrixKeyControl& c, TimeValue t) {
  Matrix3 m(1);
  Interval valid = FOREVER;
  c.EvaluateAt(t, &m, valid, CTRL_ABSOLUTE);
  benchmark::DoNotOptimize(m);
}

// From the first key to the last, `step` ticks at a time, and round again.
void Playback(benchmark::State& state, Scheme scheme, int step) {
  MatrixKeyControl& c = PlaybackController(scheme);
  const TimeValue end = (kPlaybackKeys - 1) * kPlaybackTicksBetweenKeys;
  TimeValue t = 0;
  TimeEvaluations(state, [&](long long) {
    EvaluateAt(c, t);
    t = t + step >= end ? 0 : t + step;
  });
}

void RandomAccess(benchmark::State& state, Scheme scheme) {
  MatrixKeyControl& c = PlaybackController(scheme);
  const std::vector<TimeValue> times = TimesBetweenKeys(kPlaybackKeys, kPlaybackTicksBetweenKeys);
  TimeEvaluations(state, [&](long long i) { EvaluateAt(c, times[i % times.size()]); });
}

// A scene of kScrubNodes controllers of kScrubKeys keys, evaluated node by node at each tick:
// consecutive ticks as playback, or a seeded random tick each time as scrubbing does.
constexpr int kScrubNodes = 50;
constexpr int kScrubKeys = 8;

std::vector<MatrixKeyControl*>& ScrubScene(Scheme scheme) {
  static std::vector<MatrixKeyControl*> scenes[2];
  std::vector<MatrixKeyControl*>& nodes = scenes[scheme == Scheme::kLinear ? 0 : 1];
  if (nodes.empty())
    for (int k = 0; k < kScrubNodes; ++k)
      nodes.push_back(MakeKeyedController(scheme, kScrubKeys, kPlaybackTicksBetweenKeys));
  return nodes;
}

void Scrub(benchmark::State& state, Scheme scheme, bool random) {
  std::vector<MatrixKeyControl*>& nodes = ScrubScene(scheme);
  const std::vector<TimeValue> times = TimesBetweenKeys(kScrubKeys, kPlaybackTicksBetweenKeys);
  const TimeValue end = (kScrubKeys - 1) * kPlaybackTicksBetweenKeys;
  TimeValue t = 0;
  TimeEvaluations(state, [&](long long i) {
    const std::size_t node = std::size_t(i) % nodes.size();
    if (node == 0) t = random ? times[std::size_t(i) / nodes.size() % times.size()] : t + 1;
    if (t >= end) t = 0;
    EvaluateAt(*nodes[node], t);
  });
}

// kTogether controllers of 100 keys evaluated at one seeded random time each round, more
// segments than each keeps: alone, node by node, or each round prepared first, the
// decompositions of all of them made in one batch (batched_per_eval counts those, which the
// one-by-one counts leave out).
constexpr int kTogether = 16;

std::vector<MatrixKeyControl*>& TogetherScene(Scheme scheme) {
  static std::vector<MatrixKeyControl*> scenes[2];
  std::vector<MatrixKeyControl*>& nodes = scenes[scheme == Scheme::kLinear ? 0 : 1];
  if (nodes.empty())
    for (int k = 0; k < kTogether; ++k)
      nodes.push_back(MakeKeyedController(scheme, kPlaybackKeys, kPlaybackTicksBetweenKeys));
  return nodes;
}

void RandomAccessTogether(benchmark::State& state, Scheme scheme, bool prepared) {
  std::vector<MatrixKeyControl*>& nodes = TogetherScene(scheme);
  const std::vector<Control*> controls(nodes.begin(), nodes.end());
  const std::vector<TimeValue> times = TimesBetweenKeys(kPlaybackKeys, kPlaybackTicksBetweenKeys);
  std::vector<TimeValue> at(controls.size());
  std::size_t batched = 0;
  TimeEvaluations(state, [&](long long i) {
    const std::size_t node = std::size_t(i) % nodes.size();
    const TimeValue t = times[std::size_t(i) / nodes.size() % times.size()];
    if (node == 0 && prepared) {
      at.assign(at.size(), t);
      batched += PrepareEvaluations(controls, at);
    }
    EvaluateAt(*nodes[node], t);
  });
  state.counters["batched_per_eval"] = double(batched) / double(state.iterations());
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
    benchmark::RegisterBenchmark(("Scrub/" + scheme + "/ticks").c_str(),
                                 [s](benchmark::State& st) { Scrub(st, s, false); });
    benchmark::RegisterBenchmark(("Scrub/" + scheme + "/random").c_str(),
                                 [s](benchmark::State& st) { Scrub(st, s, true); });
    for (const bool prepared : {false, true})
      benchmark::RegisterBenchmark(
          ("RandomAccessTogether/" + scheme + (prepared ? "/prepared" : "/alone")).c_str(),
          [s, prepared](benchmark::State& st) { RandomAccessTogether(st, s, prepared); });
  }
}
