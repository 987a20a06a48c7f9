// Powers of many matrices at once: each iteration decomposes a class's matrices in one
// DecomposeAffineBatch call and raises each at its exponent, against one scalar power call per
// matrix (AffinePow/...) and Eigen's peers; the decomposition alone batched and one by one.
// The report divides an iteration's time by the class's size. On the mix the whole calls also
// run on every hardware thread at once, each thread with a class of its own to decompose.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "batch_power_bench.h"
#include "benchmarks.h"
#include "eigen_peers.h"
#include "engine/batch_decomposition.h"
#include "engine/power_decomposition.h"
#include "engine/power_facade.h"
#include "matrix_classes.h"

namespace {

struct ClassBatch {
  std::vector<Matrix3> sources;
  std::vector<double> exponents;
};

ClassBatch BatchOf(const MatrixClass& c) {
  ClassBatch b;
  for (const PowerCase& p : c.cases) {
    b.sources.push_back(p.m);
    b.exponents.push_back(p.u);
  }
  return b;
}

void BatchPowers(benchmark::State& state, const ClassBatch& b, PowerMode mode) {
  std::vector<PowerDecomposition> d(b.sources.size());  // each thread its own
  for (auto _ : state) {
    DecomposeAffineBatch(b.sources, mode, d);
    for (std::size_t i = 0; i < d.size(); ++i) {
      Matrix3 m = RaiseAffine(d[i], b.exponents[i]);
      benchmark::DoNotOptimize(m);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(d.size()));
}

void BatchDecompositions(benchmark::State& state, const ClassBatch& b, PowerMode mode) {
  std::vector<PowerDecomposition> d(b.sources.size());
  for (auto _ : state) {
    DecomposeAffineBatch(b.sources, mode, d);
    benchmark::DoNotOptimize(d.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(d.size()));
}

void ScalarDecompositions(benchmark::State& state, const ClassBatch& b, PowerMode mode) {
  PowerDecomposition d;
  std::size_t i = 0;
  for (auto _ : state) {
    DecomposeAffine(b.sources[i], mode, d);
    benchmark::DoNotOptimize(d);
    i = i + 1 == b.sources.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

using PowerFunction = Matrix3 (*)(const Matrix3&, double);

// One call a matrix, as power_bench.cpp times it, here on many threads; each sets its mode.
void ScalarPowers(benchmark::State& state, const MatrixClass& c, PowerFunction power, int mode) {
  SetPowerMode(mode);
  std::size_t i = 0;
  for (auto _ : state) {
    const PowerCase& p = c.cases[i];
    Matrix3 result = power(p.m, p.u);
    benchmark::DoNotOptimize(result);
    i = i + 1 == c.cases.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void RegisterThreaded(const MatrixClass& mix, const ClassBatch& batch) {
  const int threads = BatchBenchThreads();
  const auto threaded = [threads](benchmark::internal::Benchmark* b) {
    b->Threads(threads)->UseRealTime();
  };
  for (int mode : {0, 1}) {
    const std::string m = "/mode" + std::to_string(mode);
    threaded(benchmark::RegisterBenchmark(
        ("BatchPow/mix" + m).c_str(),
        [batch, mode](benchmark::State& s) { BatchPowers(s, batch, PowerModeFrom(mode)); }));
    threaded(benchmark::RegisterBenchmark(
        ("AffinePow/mix" + m).c_str(),
        [&mix, mode](benchmark::State& s) { ScalarPowers(s, mix, AffinePow, mode); }));
  }
  threaded(benchmark::RegisterBenchmark(
      "EigenLogExp/mix", [&mix](benchmark::State& s) { ScalarPowers(s, mix, EigenLogExp, 1); }));
  threaded(benchmark::RegisterBenchmark("EigenMatrixPower/mix", [&mix](benchmark::State& s) {
    ScalarPowers(s, mix, EigenMatrixPower, 1);
  }));
}

}  // namespace

int BatchBenchThreads() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::string ThreadedName(const std::string& name) {
  return name + "/real_time/threads:" + std::to_string(BatchBenchThreads());
}

void RegisterBatchPowerBenchmarks() {
  for (const MatrixClass& c : AllMatrixClasses()) {
    const ClassBatch batch = BatchOf(c);
    for (int mode : {0, 1}) {
      const std::string suffix = c.name + "/mode" + std::to_string(mode);
      const PowerMode m = PowerModeFrom(mode);
      benchmark::RegisterBenchmark(("BatchPow/" + suffix).c_str(),
                                   [batch, m](benchmark::State& s) { BatchPowers(s, batch, m); });
      benchmark::RegisterBenchmark(
          ("BatchDecompose/" + suffix).c_str(),
          [batch, m](benchmark::State& s) { BatchDecompositions(s, batch, m); });
      benchmark::RegisterBenchmark(
          ("ScalarDecompose/" + suffix).c_str(),
          [batch, m](benchmark::State& s) { ScalarDecompositions(s, batch, m); });
    }
  }
  RegisterThreaded(BenchmarkMix(), BatchOf(BenchmarkMix()));
}
