#pragma once

// Each file of benchmarks registers its own; main runs them with the ratio report.
void RegisterPowerBenchmarks();
void RegisterSplitPowerBenchmarks();
void RegisterBatchPowerBenchmarks();
void RegisterControllerBenchmarks();
void RegisterPlaybackBenchmarks();
void RegisterAllocationBenchmarks();
