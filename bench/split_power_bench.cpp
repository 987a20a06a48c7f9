// The two halves of a power call on the mix, each alone: the decomposition, and the raise of
// a kept decomposition to a new exponent in either mode; beside them Eigen's MatrixPower kept
// per matrix and called with a new exponent, its own way of paying the decomposition once.
// The shares of a whole call come from one loop that alternates short timed bursts of each
// kind, so that a shared machine's load falls alike on the parts and the whole.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "benchmarks.h"
#include "eigen_peers.h"
#include "engine/affine_power.h"
#include "engine/power_facade.h"
#include "matrix_classes.h"

namespace {

void Decompose(benchmark::State& state) {
  const std::vector<PowerCase>& mix = BenchmarkMix().cases;
  std::size_t i = 0;
  for (auto _ : state) {
    AffinePower power(mix[i].m, PowerMode::kRotateNegatives);
    benchmark::DoNotOptimize(power);
    i = i + 1 == mix.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

const std::vector<AffinePower>& MixPowers(int mode) {
  static const std::vector<AffinePower> kept[2] = {[] {
                                                     std::vector<AffinePower> all;
                                                     for (const PowerCase& c : BenchmarkMix().cases)
                                                       all.emplace_back(c.m, PowerModeFrom(0));
                                                     return all;
                                                   }(),
                                                   [] {
                                                     std::vector<AffinePower> all;
                                                     for (const PowerCase& c : BenchmarkMix().cases)
                                                       all.emplace_back(c.m, PowerModeFrom(1));
                                                     return all;
                                                   }()};
  return kept[mode == 0 ? 0 : 1];
}

void Raise(benchmark::State& state, int mode) {
  const std::vector<PowerCase>& mix = BenchmarkMix().cases;
  const std::vector<AffinePower>& kept = MixPowers(mode);
  std::size_t i = 0;
  for (auto _ : state) {
    Matrix3 m = kept[i](mix[i].u);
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

using Clock = std::chrono::steady_clock;
constexpr int kBurst = 8;

// Runs kBurst calls of f(case index) from `next` on; returns their nanoseconds.
template <typename F>
double Burst(std::size_t& next, F f) {
  const std::size_t n = BenchmarkMix().cases.size();
  const Clock::time_point begin = Clock::now();
  for (int k = 0; k < kBurst; ++k) {
    f(next);
    next = next + 1 == n ? 0 : next + 1;
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - begin).count();
}

// Each iteration: kBurst whole AffinePow calls, kBurst decompositions, kBurst raises (mode 0),
// each burst on the same cases. Counters: the nanoseconds of each, and the parts' shares.
void OursSplit(benchmark::State& state) {
  const std::vector<PowerCase>& mix = BenchmarkMix().cases;
  const std::vector<AffinePower>& kept = MixPowers(0);
  double whole = 0.0, decompose = 0.0, raise = 0.0;
  std::size_t next = 0;
  SetPowerMode(0);
  for (auto _ : state) {
    std::size_t start = next;
    whole += Burst(start, [&](std::size_t i) {
      Matrix3 m = AffinePow(mix[i].m, mix[i].u);
      benchmark::DoNotOptimize(m);
    });
    start = next;
    decompose += Burst(start, [&](std::size_t i) {
      AffinePower power(mix[i].m, PowerMode::kRotateNegatives);
      benchmark::DoNotOptimize(power);
    });
    raise += Burst(next, [&](std::size_t i) {
      Matrix3 m = kept[i](mix[i].u);
      benchmark::DoNotOptimize(m);
    });
  }
  const double calls = static_cast<double>(state.iterations()) * kBurst;
  state.counters["call_ns"] = whole / calls;
  state.counters["decompose_ns"] = decompose / calls;
  state.counters["raise_ns"] = raise / calls;
  state.counters["decompose_share"] = decompose / whole;
  state.counters["raise_share"] = raise / whole;
}

// The same for Eigen: kBurst whole MatrixPower calls, kBurst calls of a kept MatrixPower.
void EigenSplit(benchmark::State& state) {
  const std::vector<PowerCase>& mix = BenchmarkMix().cases;
  static CachedEigenPowers powers(MixMatrices());
  double whole = 0.0, kept = 0.0;
  std::size_t next = 0;
  for (auto _ : state) {
    std::size_t start = next;
    whole += Burst(start, [&](std::size_t i) {
      Matrix3 m = EigenMatrixPower(mix[i].m, mix[i].u);
      benchmark::DoNotOptimize(m);
    });
    kept += Burst(next, [&](std::size_t i) {
      Matrix3 m = powers.Raise(i, mix[i].u);
      benchmark::DoNotOptimize(m);
    });
  }
  const double calls = static_cast<double>(state.iterations()) * kBurst;
  state.counters["call_ns"] = whole / calls;
  state.counters["kept_ns"] = kept / calls;
  state.counters["kept_share"] = kept / whole;
}

}  // namespace

void RegisterSplitPowerBenchmarks() {
  benchmark::RegisterBenchmark("PowerSplit/ours/mix", OursSplit);
  benchmark::RegisterBenchmark("PowerSplit/EigenMatrixPower/mix", EigenSplit);
  benchmark::RegisterBenchmark("DecomposeAffine/mix", Decompose);
  benchmark::RegisterBenchmark("RaiseAffine/mix/mode0", [](benchmark::State& s) { Raise(s, 0); });
  benchmark::RegisterBenchmark("RaiseAffine/mix/mode1", [](benchmark::State& s) { Raise(s, 1); });
  benchmark::RegisterBenchmark("EigenMatrixPower/cached/mix", CachedEigenRaise);
}
