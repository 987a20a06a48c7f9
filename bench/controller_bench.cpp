// Evaluation between keys (every call a cache miss) and beyond them, against the number of
// keys; loading n keys with their segments; setting the first key of a long smooth track.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "benchmarks.h"
#include "host/scene_file.h"
#include "keyed_controllers.h"
#include "matrix_classes.h"
#include "schemes/linear_transform.h"
#include "schemes/smooth_transform.h"

namespace {

const char* SchemeName(Scheme s) {
  return s == Scheme::kLinear ? "Linear" : "Smooth";
}

// Cycles through times, which must not be empty, at one evaluation per iteration. The index wraps
// by comparison, which spares the timed loop a division.
void EvaluateAtTimes(benchmark::State& state, MatrixKeyControl& c,
                     const std::vector<TimeValue>& times) {
  std::size_t i = 0;
  for (auto _ : state) {
    Matrix3 m(1);
    Interval valid = FOREVER;
    c.EvaluateAt(times[i], &m, valid, CTRL_ABSOLUTE);
    benchmark::DoNotOptimize(m);
    i = i + 1 == times.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void EvaluateBetween(benchmark::State& state, Scheme scheme, int n) {
  MatrixKeyControl& c = SharedKeyedController(scheme, n);
  // The controller is shared with other benchmarks, so the setting is made here instead of relying
  // on what an earlier one left.
  c.SetORT(ORT_CONSTANT, ORT_AFTER);
  EvaluateAtTimes(state, c, TimesBetweenKeys(n));
}

void EvaluateBeyond(benchmark::State& state, Scheme scheme, int n) {
  MatrixKeyControl& c = SharedKeyedController(scheme, n);
  c.SetORT(ORT_LINEAR, ORT_AFTER);
  EvaluateAtTimes(state, c, TimesAfterKeys(n));
  // Put back because the between-keys benchmark with the same scheme and n gets this very
  // controller.
  c.SetORT(ORT_CONSTANT, ORT_AFTER);
}

// Serializes the keys once, then loads them into a new controller in each iteration. Only Load and
// the key count are meant to be timed, so construction and destruction of the controller happen
// with the clock paused.
void LoadKeys(benchmark::State& state, Scheme scheme, int n) {
  const std::vector<uint8_t> bytes = SavedKeys(scheme, n);
  for (auto _ : state) {
    state.PauseTiming();
    MemoryLoad load(bytes);
    std::unique_ptr<MatrixKeyControl> c(scheme == Scheme::kLinear
                                            ? static_cast<MatrixKeyControl*>(new LinearTransform(1))
                                            : new SmoothTransform(1));
    state.ResumeTiming();
    c->Load(&load);
    benchmark::DoNotOptimize(c->keys.Count());
    state.PauseTiming();
    // Freed explicitly while paused; left to the end of the scope, the release of n keys would be
    // timed.
    c.reset();
    state.ResumeTiming();
  }
  // Counts keys, not loads, so the reported rate is keys per second.
  state.SetItemsProcessed(state.iterations() * n);
}

// Makes a controller of its own, since SetKeyValue changes the track and a shared one would carry
// the change into other benchmarks. The new value moves through the mix from call to call.
void SetFirstKey(benchmark::State& state, int n) {
  std::unique_ptr<MatrixKeyControl> c(MakeKeyedController(Scheme::kSmooth, n));
  const std::vector<PowerCase>& mix = BenchmarkMix().cases;
  std::size_t i = 0;
  for (auto _ : state) {
    c->SetKeyValue(0, mix[i].m);
    i = i + 1 == mix.size() ? 0 : i + 1;
  }
}

// Serves the benchmarks that keep the default time unit; those reported in milliseconds call
// RegisterBenchmark directly to chain Unit.
template <typename F>
void Register(const std::string& name, F f) {
  benchmark::RegisterBenchmark(name.c_str(), f);
}

}  // namespace

void RegisterControllerBenchmarks() {
  for (Scheme s : {Scheme::kLinear, Scheme::kSmooth}) {
    const std::string scheme = SchemeName(s);
    // The lambdas copy s and n because they run after this function has returned. The largest
    // track ends at tick 99999 * 4800 = 479995200, which still fits a 32-bit int.
    for (int n : {2, 100, 10000, 100000})
      Register("Evaluate/" + scheme + "/between/keys:" + std::to_string(n),
               [s, n](benchmark::State& st) { EvaluateBetween(st, s, n); });
    Register("Evaluate/" + scheme + "/beyond/keys:2",
             [s](benchmark::State& st) { EvaluateBeyond(st, s, 2); });
    for (int n : {10000, 100000}) {
      benchmark::RegisterBenchmark(("Load/" + scheme + "/keys:" + std::to_string(n)).c_str(),
                                   [s, n](benchmark::State& st) { LoadKeys(st, s, n); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  for (int n : {100, 1000})
    benchmark::RegisterBenchmark(("SetKeyValue/Smooth/first/keys:" + std::to_string(n)).c_str(),
                                 [n](benchmark::State& st) { SetFirstKey(st, n); })
        ->Unit(benchmark::kMillisecond);
}
