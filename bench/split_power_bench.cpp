// The two halves of a power call on the mix, each alone: the decomposition, and the raise of
// a kept decomposition to a new exponent in either mode; beside them Eigen's MatrixPower kept
// per matrix and called with a new exponent, its own way of paying the decomposition once.

#include <benchmark/benchmark.h>

#include <vector>

#include "benchmarks.h"
#include "eigen_peers.h"
#include "engine/affine_power.h"
#include "engine/power_decomposition.h"
#include "matrix_classes.h"

namespace {

void Decompose(benchmark::State& state) {
  const std::vector<PowerCase>& mix = BenchmarkMix().cases;
  std::size_t i = 0;
  PowerDecomposition d;
  for (auto _ : state) {
    DecomposeAffine(mix[i].m, d);
    benchmark::DoNotOptimize(d);
    i = i + 1 == mix.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

const std::vector<PowerDecomposition>& MixDecompositions() {
  static const std::vector<PowerDecomposition> kept = [] {
    std::vector<PowerDecomposition> all(BenchmarkMix().cases.size());
    for (std::size_t i = 0; i < all.size(); ++i) DecomposeAffine(BenchmarkMix().cases[i].m, all[i]);
    return all;
  }();
  return kept;
}

void Raise(benchmark::State& state, int mode) {
  const std::vector<PowerCase>& mix = BenchmarkMix().cases;
  const std::vector<PowerDecomposition>& kept = MixDecompositions();
  std::size_t i = 0;
  SetPowerMode(mode);
  for (auto _ : state) {
    Matrix3 m = RaiseAffine(kept[i], mix[i].u);
    benchmark::DoNotOptimize(m);
    i = i + 1 == mix.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

std::vector<Matrix3> MixMatrices() {
  std::vector<Matrix3> matrices;
  for (const PowerCase& p : BenchmarkMix().cases) matrices.push_back(p.m);
  return matrices;
}

void CachedEigenRaise(benchmark::State& state) {
  const std::vector<PowerCase>& mix = BenchmarkMix().cases;
  static CachedEigenPowers powers(MixMatrices());
  std::size_t i = 0;
  for (auto _ : state) {
    Matrix3 m = powers.Raise(i, mix[i].u);
    benchmark::DoNotOptimize(m);
    i = i + 1 == mix.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

void RegisterSplitPowerBenchmarks() {
  benchmark::RegisterBenchmark("DecomposeAffine/mix", Decompose);
  benchmark::RegisterBenchmark("RaiseAffine/mix/mode0", [](benchmark::State& s) { Raise(s, 0); });
  benchmark::RegisterBenchmark("RaiseAffine/mix/mode1", [](benchmark::State& s) { Raise(s, 1); });
  benchmark::RegisterBenchmark("EigenMatrixPower/cached/mix", CachedEigenRaise);
}
