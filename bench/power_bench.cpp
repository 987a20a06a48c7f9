// One power call per iteration, cycling through a class's matrices: ours in both modes and
// the peers on the same matrices and exponents.

#include <benchmark/benchmark.h>

#include <string>

#include "benchmarks.h"
#include "eigen_peers.h"
#include "engine/power_facade.h"
#include "matrix_classes.h"

namespace {

using PowerFunction = Matrix3 (*)(const Matrix3&, double);

void RunPowers(benchmark::State& state, const MatrixClass& c, PowerFunction power, int mode) {
  const std::size_t n = c.cases.size();
  std::size_t i = 0;
  SetPowerMode(mode);
  for (auto _ : state) {
    const PowerCase& p = c.cases[i];
    Matrix3 result = power(p.m, p.u);
    benchmark::DoNotOptimize(result);
    i = i + 1 == n ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void Register(const std::string& name, const MatrixClass& c, PowerFunction power, int mode) {
  benchmark::RegisterBenchmark(name.c_str(), [&c, power, mode](benchmark::State& state) {
    RunPowers(state, c, power, mode);
  });
}

}  // namespace

void RegisterPowerBenchmarks() {
  for (const MatrixClass& c : AllMatrixClasses()) {
    Register("AffinePow/" + c.name + "/mode0", c, AffinePow, 0);
    Register("AffinePow/" + c.name + "/mode1", c, AffinePow, 1);
    Register("EigenMatrixPower/" + c.name, c, EigenMatrixPower, 1);
    Register("EigenLogExp/" + c.name, c, EigenLogExp, 1);
  }
  // The cost of one power call on the lines the script times `xfhost pow` on.
  if (const MatrixClass* lines = PowLines())
    Register("AffinePow/pow_lines/mode0", *lines, AffinePow, 0);
}
