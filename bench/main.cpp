// The benchmarks with a closing summary of the goals. Without arguments each benchmark runs
// five times, the repetitions of all interleaved at random, and the summary takes the medians.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "benchmarks.h"
#include "ratio_report.h"

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  // The repetitions of all benchmarks in random order, so that the load of a shared machine
  // falls alike on the benchmarks whose ratios the summary takes.
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  if (argc == 1) {
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
    args.push_back(interleaving.data());
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RegisterPowerBenchmarks();
  RegisterSplitPowerBenchmarks();
  RegisterBatchPowerBenchmarks();
  RegisterControllerBenchmarks();
  RegisterPlaybackBenchmarks();
  RegisterAllocationBenchmarks();
  RatioReport report;
  benchmark::RunSpecifiedBenchmarks(&report);
  benchmark::Shutdown();
  return 0;
}
