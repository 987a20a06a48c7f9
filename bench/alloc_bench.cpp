// Heap allocations per power call and per evaluation between keys, counted around the
// timed loop; the report shows them as the counter "allocs_per_call".

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "benchmarks.h"
#include "eigen_peers.h"
#include "engine/affine_power.h"
#include "engine/power_facade.h"
#include "keyed_controllers.h"
#include "matrix_classes.h"

namespace {

// Takes the difference of two readings of a process-wide count, so whatever the caller builds
// beforehand, the std::function included, stays out of it. The index wraps after 1023, so call
// must accept 0 to 1023.
void CountAllocations(benchmark::State& state, const std::function<void(std::size_t)>& call) {
  std::size_t i = 0;
  const long long before = HeapAllocations();
  for (auto _ : state) call(i++ % 1024);
  // Read before the counter is stored, because adding an entry to state.counters can itself
  // allocate.
  const long long made = HeapAllocations() - before;
  state.counters["allocs_per_call"] =
      static_cast<double>(made) / static_cast<double>(state.iterations());
}

// The mix is fetched and the mode set ahead of the counted loop, so a first-use cost of either is
// not charged to the power calls.
void PowerAllocations(benchmark::State& state, Matrix3 (*power)(const Matrix3&, double)) {
  const std::vector<PowerCase>& mix = BenchmarkMix().cases;
  SetPowerMode(0);
  CountAllocations(state, [&](std::size_t i) {
    Matrix3 m = power(mix[i].m, mix[i].u);
    benchmark::DoNotOptimize(m);
  });
}

// Builds one AffinePower per case up front, so the count covers raising alone, not the
// construction or the growth of the vector. kept[i] and mix[i] must stay in step, since the
// exponent comes from the mix.
void RaiseAllocations(benchmark::State& state) {
  const std::vector<PowerCase>& mix = BenchmarkMix().cases;
  std::vector<AffinePower> kept;
  for (const PowerCase& c : mix) kept.emplace_back(c.m, PowerMode::kRotateNegatives);
  CountAllocations(state, [&](std::size_t i) {
    Matrix3 m = kept[i](mix[i].u);
    benchmark::DoNotOptimize(m);
  });
}

void CachedEigenAllocations(benchmark::State& state) {
  const std::vector<PowerCase>& mix = BenchmarkMix().cases;
  std::vector<Matrix3> matrices;
  for (const PowerCase& p : mix) matrices.push_back(p.m);
  // The constructor already raises each matrix once, so the work MatrixPower does on its first
  // fractional exponent falls outside the count.
  CachedEigenPowers powers(matrices);
  CountAllocations(state, [&](std::size_t i) {
    Matrix3 m = powers.Raise(i, mix[i].u);
    benchmark::DoNotOptimize(m);
  });
}

// Controller and times are both made for 100 keys at the default spacing, which keeps each time
// between two keys. The result and the interval start afresh in each call, so nothing left by one
// evaluation reaches the next.
void EvaluationAllocations(benchmark::State& state, Scheme scheme) {
  MatrixKeyControl& c = SharedKeyedController(scheme, 100);
  const std::vector<TimeValue> times = TimesBetweenKeys(100);
  CountAllocations(state, [&](std::size_t i) {
    Matrix3 m(1);
    Interval valid = FOREVER;
    c.EvaluateAt(times[i], &m, valid, CTRL_ABSOLUTE);
    benchmark::DoNotOptimize(m);
  });
}

}  // namespace

void RegisterAllocationBenchmarks() {
  benchmark::RegisterBenchmark("Allocations/AffinePow/mix",
                               [](benchmark::State& s) { PowerAllocations(s, AffinePow); });
  benchmark::RegisterBenchmark("Allocations/EigenMatrixPower/mix",
                               [](benchmark::State& s) { PowerAllocations(s, EigenMatrixPower); });
  benchmark::RegisterBenchmark("Allocations/RaiseAffine/mix", RaiseAllocations);
  benchmark::RegisterBenchmark("Allocations/EigenMatrixPower/cached/mix", CachedEigenAllocations);
  benchmark::RegisterBenchmark("Allocations/EigenLogExp/mix",
                               [](benchmark::State& s) { PowerAllocations(s, EigenLogExp); });
  benchmark::RegisterBenchmark("Allocations/Evaluate/Linear/between", [](benchmark::State& s) {
    EvaluationAllocations(s, Scheme::kLinear);
  });
  benchmark::RegisterBenchmark("Allocations/Evaluate/Smooth/between", [](benchmark::State& s) {
    EvaluationAllocations(s, Scheme::kSmooth);
  });
}
