/*
 * Collects the time and counters of each benchmark as the library reports it, then prints tables
 * and goal verdicts once the runs are over. ReportRuns fills a map keyed by benchmark name, and
 * Finalize calls the Print methods, which look figures up by the names used at registration. Those
 * names are the only link between the two sides, so a renamed benchmark shows up here as one that
 * was not run. A figure that was not run reads as NaN, which passes through the ratios and prints
 * as nan, unless a method chooses to skip it.
 */
#include "ratio_report.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "batch_power_bench.h"
#include "engine/batch_decomposition.h"
#include "matrix_classes.h"
#include "power_call_counter.h"

namespace {

// Stands for a figure that was not run. Arithmetic with it stays NaN and the ordered comparisons
// used for the goals are false, so a filtered run needs no special case in most ratios.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Since comparisons with NaN are false, a goal whose benchmarks were not run also prints as NOT
// met, unless the caller tests for NaN first.
const char* Verdict(bool met) {
  return met ? "met" : "NOT met";
}

}  // namespace

// Prints the usual console lines first, then keeps one figure per name. Runs that ended in an
// error are left out, and so are aggregates other than the median, such as the mean or the
// standard deviation.
void RatioReport::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    const std::string name = run.run_name.str();
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    const bool single = run.run_type == Run::RT_Iteration;
    // A median replaces single runs of the same name; single runs count until one comes.
    if (!(median || (single && !hasMedian_[name]))) continue;
    // The run name carries no aggregate suffix, so the median and its repetitions share one key.
    // From here on, single runs of that name are ignored, even if they arrive later.
    if (median) hasMedian_[name] = true;
    Figure f;
    // The adjusted time is in the benchmark's own unit, and the multipliers are units per second.
    // For 2.5 ms this gives 2.5 * 1e9 / 1e3 = 2,500,000 ns, so figures can be compared whatever
    // unit each benchmark displays.
    f.ns = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
           benchmark::GetTimeUnitMultiplier(run.time_unit);
    for (const auto& [key, counter] : run.counters) f.counters[key] = counter.value;
    // Replaces the whole figure, so its time and counters come from the same report and no counter
    // of an earlier run lingers.
    figures_[name] = f;
  }
}

// Returns a pointer into figures_, or null when the name has no figure. The lookup adds no entry,
// which operator[] would do.
const RatioReport::Figure* RatioReport::Find(const std::string& name) const {
  const auto it = figures_.find(name);
  return it == figures_.end() ? nullptr : &it->second;
}

double RatioReport::Nanoseconds(const std::string& name) const {
  const Figure* f = Find(name);
  return f ? f->ns : kNaN;
}

// The two ratio columns point opposite ways: ours/logexp is better below 1, MatPow/ours above 1.
// With ours at 60 ns, log/exp at 100 and MatrixPower at 300 they read 0.60 and 5.00. Both use mode
// 0; mode 1 is shown for its time only.
void RatioReport::PrintPowerTable() const {
  std::printf("\nPower call, ns (median): ours in modes 0 and 1, the peers, and the ratios\n");
  std::printf("%-18s %10s %10s %12s %10s %12s %12s\n", "class", "ours m0", "ours m1", "MatrixPower",
              "log/exp", "ours/logexp", "MatPow/ours");
  for (const MatrixClass& c : AllMatrixClasses()) {
    const double m0 = Nanoseconds("AffinePow/" + c.name + "/mode0");
    const double m1 = Nanoseconds("AffinePow/" + c.name + "/mode1");
    const double mp = Nanoseconds("EigenMatrixPower/" + c.name);
    const double le = Nanoseconds("EigenLogExp/" + c.name);
    std::printf("%-18s %10.0f %10.0f %12.0f %10.0f %12.2f %12.2f\n", c.name.c_str(), m0, m1, mp, le,
                m0 / le, mp / m0);
  }
  const double ours = Nanoseconds("AffinePow/mix/mode0");
  const double logExp = Nanoseconds("EigenLogExp/mix");
  const double matrixPower = Nanoseconds("EigenMatrixPower/mix");
  std::printf("Goal 1: ours / log-exp on the mix = %.2f (below 1.0: %s; aim 0.6)\n", ours / logExp,
              Verdict(ours / logExp < 1.0));
  // The verdict uses the unrounded ratio, so 3.996 prints as 4.00 and still reads NOT met.
  std::printf("Goal 1: MatrixPower / ours on the mix = %.2f (at least 4: %s)\n", matrixPower / ours,
              Verdict(matrixPower / ours >= 4.0));
}

// Uses one mode 0 power call on the mix as the unit of cost, which makes the limits independent of
// the machine's speed. A Linear evaluation of 315 ns against a power call of 300 ns is 1.05 calls
// and meets 1.1.
void RatioReport::PrintEvaluationGoals() const {
  const double power = Nanoseconds("AffinePow/mix/mode0");
  const double linear = Nanoseconds("Evaluate/Linear/between/keys:2");
  const double smooth = Nanoseconds("Evaluate/Smooth/between/keys:2");
  std::printf(
      "\nGoal 2: Linear evaluation between keys %.0f ns = %.2f power calls (at most "
      "1.1: %s)\n",
      linear, linear / power, Verdict(linear / power <= 1.1));
  std::printf(
      "Goal 2: Smooth evaluation between keys %.0f ns = %.2f power calls (at most "
      "5.5: %s)\n",
      smooth, smooth / power, Verdict(smooth / power <= 5.5));
}

// Gives ratios without a verdict; the reader judges the flatness.
void RatioReport::PrintKeyCountGoals() const {
  // Two keys are one segment, whose kept decomposition every evaluation finds: the flatness
  // is judged from 100 keys on, where random times find none.
  std::printf(
      "\nGoal 3: evaluation between keys against the key count, ns (ratio to 100 keys; 2 keys "
      "keep their one segment's decomposition)\n");
  for (const char* scheme : {"Linear", "Smooth"}) {
    const std::string base = std::string("Evaluate/") + scheme + "/between/keys:";
    // The divisor for the whole row, so the 100-key column reads 1.00 and a flat cost stays near
    // it at 10000 and 100000 keys. If the 100-key run is absent, the row's ratios are nan but its
    // times still print.
    const double reference = Nanoseconds(base + "100");
    std::printf("  %-7s", scheme);
    for (int n : {2, 100, 10000, 100000}) {
      const double t = Nanoseconds(base + std::to_string(n));
      std::printf("  %d keys %.0f (%.2f)", n, t, t / reference);
    }
    // A load is timed as a whole, so the factor 1e-6 turns its nanoseconds into milliseconds. Ten
    // times the keys giving x10.0 means the load grows linearly; well above that means it grows
    // faster.
    const double ten = Nanoseconds(std::string("Load/") + scheme + "/keys:10000");
    const double hundred = Nanoseconds(std::string("Load/") + scheme + "/keys:100000");
    std::printf("\n          load 10k keys %.1f ms, 100k keys %.1f ms: x%.1f for 10x keys\n",
                ten * 1e-6, hundred * 1e-6, hundred / ten);
  }
  for (int n : {100, 1000}) {
    const double t = Nanoseconds("SetKeyValue/Smooth/first/keys:" + std::to_string(n));
    std::printf("  SetKeyValue of the first of %d smooth keys: %.2f ms\n", n, t * 1e-6);
  }
}

void RatioReport::PrintAllocations() const {
  std::printf("\nGoal 5: heap allocations per call\n");
  for (const char* name :
       {"Allocations/AffinePow/mix", "Allocations/RaiseAffine/mix",
        "Allocations/Evaluate/Linear/between", "Allocations/Evaluate/Smooth/between",
        "Allocations/EigenMatrixPower/mix", "Allocations/EigenMatrixPower/cached/mix",
        "Allocations/EigenLogExp/mix"}) {
    const Figure* f = Find(name);
    // A benchmark that was not run, or that set no such counter, is left out instead of printed as
    // nan.
    if (!f || !f->counters.count("allocs_per_call")) continue;
    // Skips the 12 characters of "Allocations/", so each name in the list must begin with that
    // prefix.
    std::printf("  %-40s %.2f\n", name + 12, f->counters.at("allocs_per_call"));
  }
}

// Printed only when there is a figure, because this benchmark is registered only if PowLines
// returns a class.
void RatioReport::PrintPowLines() const {
  const double call = Nanoseconds("AffinePow/pow_lines/mode0");
  if (!std::isnan(call))
    std::printf("\nGoal 4: AffinePow on the xfhost pow lines: %.0f ns a call\n", call);
}

void RatioReport::PrintSplitPower() const {
  const double raise1 = Nanoseconds("RaiseAffine/mix/mode1");
  const std::string ours = "PowerSplit/ours/mix";
  const std::string eigen = "PowerSplit/EigenMatrixPower/mix";
  std::printf(
      "\nGoal 6: decompose once, raise many times; the mix, ns (medians; the shares from\n"
      "  bursts of each kind alternating in one loop)\n");
  // Decomposition and raise are timed in bursts of their own, not carved out of the whole call, so
  // the two shares need not add up to 1. Over repetitions each counter has its own median, so a
  // share may also differ slightly from the quotient of the times beside it.
  std::printf("  AffinePow %.0f: DecomposeAffine %.0f (%.3f of a call), RaiseAffine %.0f (%.3f)\n",
              Counter(ours, "call_ns"), Counter(ours, "decompose_ns"),
              Counter(ours, "decompose_share"), Counter(ours, "raise_ns"),
              Counter(ours, "raise_share"));
  // These come from separate benchmarks with one kind of call per iteration, so they can differ
  // from the burst figures above.
  std::printf("  alone: DecomposeAffine %.0f, RaiseAffine mode 0 %.0f, mode 1 %.0f\n",
              Nanoseconds("DecomposeAffine/mix"), Nanoseconds("RaiseAffine/mix/mode0"), raise1);
  // The last ratio sets Eigen's kept raise against ours: 120 ns against 40 ns prints 3.0x, and
  // above 1 ours is faster.
  std::printf(
      "  Eigen MatrixPower %.0f, kept MatrixPower Apow(p) %.0f (%.3f of its call, %.1fx our "
      "raise); log/exp %.0f\n",
      Counter(eigen, "call_ns"), Counter(eigen, "kept_ns"), Counter(eigen, "kept_share"),
      Counter(eigen, "kept_ns") / Counter(ours, "raise_ns"), Nanoseconds("EigenLogExp/mix"));
}

// Iterations of the batch benchmarks hold a whole class: their times are divided by its size.
void RatioReport::PrintBatchPower() const {
  std::printf(
      "\nBatch power, ns a matrix (medians): DecomposeAffineBatch over a class, then RaiseAffine\n"
      "  of each at its exponent, against one power call a matrix and the peers; then the\n"
      "  decomposition alone, batched and one by one. Lanes of %d on this CPU. speedup: one\n"
      "  by one over batched; l-e/bat, MP/bat: the peer's time over the batch's (above 1: the\n"
      "  batch is ahead)\n",
      BatchLaneWidth());
  std::printf("%-17s %4s %7s %7s %7s %8s %8s %7s %8s  %7s %7s %8s\n", "class", "mode", "batch",
              "scalar", "speedup", "log/exp", "l-e/bat", "MatPow", "MP/bat", "dec.bat", "dec.one",
              "speedup");
  for (const MatrixClass& c : AllMatrixClasses()) {
    // Turns the time of a batch iteration into time per matrix. With 64 cases, 12,800 ns an
    // iteration is 200 ns a matrix; a scalar call of 500 ns then gives a speedup of 2.50. The
    // scalar and peer benchmarks make one call per iteration, so their times are not divided.
    const double n = static_cast<double>(c.cases.size());
    const double logExp = Nanoseconds("EigenLogExp/" + c.name);
    const double matrixPower = Nanoseconds("EigenMatrixPower/" + c.name);
    for (int mode : {0, 1}) {
      const std::string suffix = c.name + "/mode" + std::to_string(mode);
      const double batch = Nanoseconds("BatchPow/" + suffix) / n;
      const double scalar = Nanoseconds("AffinePow/" + suffix);
      const double decBatch = Nanoseconds("BatchDecompose/" + suffix) / n;
      const double decOne = Nanoseconds("ScalarDecompose/" + suffix);
      // Skips the row only if neither batch figure exists; with just one of them, the columns that
      // need the other print nan.
      if (std::isnan(batch) && std::isnan(decBatch)) continue;  // not run
      std::printf("%-17s %4d %7.0f %7.0f %7.2f %8.0f %8.2f %7.0f %8.2f  %7.0f %7.0f %8.2f\n",
                  c.name.c_str(), mode, batch, scalar, scalar / batch, logExp, logExp / batch,
                  matrixPower, matrixPower / batch, decBatch, decOne, decOne / decBatch);
    }
  }
  // The divisor must be the size of the class registered as "mix", whose total time is read on the
  // next line.
  const double n = static_cast<double>(BenchmarkMix().cases.size());
  const double batch = Nanoseconds("BatchPow/mix/mode0") / n;
  const double speedup = Nanoseconds("AffinePow/mix/mode0") / batch;
  const double ahead = Nanoseconds("EigenLogExp/mix") / batch;
  std::printf(
      "Batch goal: batch / scalar call on the mix = %.2fx the throughput (at least 2: %s)\n",
      speedup, Verdict(speedup >= 2.0));
  // Shows nan and NOT met when the batch or the log/exp run is absent, because this goal is not
  // tested for NaN.
  std::printf("Batch goal: batch vs Eigen log/exp on the mix = %.2fx the throughput (ahead: %s)\n",
              ahead, Verdict(ahead > 1.0));
}

// All threads' matrices over the wall clock: the benchmark divides the time by every thread's
// iterations.
void RatioReport::PrintThreadedBatchPower() const {
  const double n = static_cast<double>(BenchmarkMix().cases.size());
  const double logExp = Nanoseconds(ThreadedName("EigenLogExp/mix"));
  const double matrixPower = Nanoseconds(ThreadedName("EigenMatrixPower/mix"));
  // The mode 0 batch figure decides for the whole section: without it nothing prints, even if
  // other threaded benchmarks ran.
  if (std::isnan(Nanoseconds(ThreadedName("BatchPow/mix/mode0")))) return;  // not run
  std::printf(
      "\nBatch power on %d threads at once, the mix: ns a matrix of their joint throughput\n"
      "  (and how many times one thread's)\n",
      BatchBenchThreads());
  for (int mode : {0, 1}) {
    const std::string suffix = "mix/mode" + std::to_string(mode);
    const double batch = Nanoseconds(ThreadedName("BatchPow/" + suffix)) / n;
    const double scalar = Nanoseconds(ThreadedName("AffinePow/" + suffix));
    // The factors in brackets divide one thread's time per matrix by the joint one: 200 ns alone
    // and 25 ns jointly is x8.0. They need the single-threaded benchmarks in the same run, or they
    // print nan.
    std::printf(
        "  mode %d: batch %.0f (x%.1f), scalar call %.0f (x%.1f): batch / scalar = %.2fx the "
        "throughput\n",
        mode, batch, Nanoseconds("BatchPow/" + suffix) / n / batch, scalar,
        Nanoseconds("AffinePow/" + suffix) / scalar, scalar / batch);
  }
  const double batch = Nanoseconds(ThreadedName("BatchPow/mix/mode0")) / n;
  std::printf(
      "  Eigen log/exp %.0f (x%.1f), MatrixPower %.0f (x%.1f): batch mode 0 vs log/exp = %.2fx "
      "the throughput, vs MatrixPower %.2fx\n",
      logExp, Nanoseconds("EigenLogExp/mix") / logExp, matrixPower,
      Nanoseconds("EigenMatrixPower/mix") / matrixPower, logExp / batch, matrixPower / batch);
}

// Gives NaN both when the benchmark was not run and when it ran without this counter.
double RatioReport::Counter(const std::string& name, const std::string& key) const {
  const Figure* f = Find(name);
  return f && f->counters.count(key) ? f->counters.at(key) : kNaN;
}

// One line of evaluation figures: time, the time in power calls, and the counts behind it.
void RatioReport::PrintEvaluation(const char* label, const std::string& name) const {
  // Prints no line for a benchmark that was not run. One that ran without some counter still gets
  // its line, with nan in that place.
  const Figure* f = Find(name);
  if (!f) return;
  std::printf(
      "  %-22s %7.0f ns = %.3f power calls of %.0f ns; %.4f decompositions, %.2f "
      "raises, %.4f allocations per evaluation\n",
      label, f->ns, Counter(name, "power_calls_per_eval"), Counter(name, "power_call_ns"),
      Counter(name, "decompositions_per_eval"), Counter(name, "raises_per_eval"),
      Counter(name, "allocs_per_eval"));
}

void RatioReport::PrintPlaybackGoals() const {
  std::printf(
      "\nGoal 6: playback, consecutive ticks through segments of 29 frames at 160 ticks a "
      "frame;\n  power calls timed in the same loops (medians)\n");
  // Makes real engine calls on the reporting thread, at a point where the measurements are already
  // over. A failure prints a warning but holds back none of the figures below.
  if (!PowerCallCountsHold())
    std::printf(
        "  (the counts below are wrong: one AffinePow no longer counts as one "
        "decomposition and one raise, or a batch as one decomposition a matrix; see "
        "bench/power_call_counter.cpp)\n");
  for (const char* scheme : {"Linear", "Smooth"}) {
    const std::string s = scheme;
    // The joined label is a temporary that lives until the call returns, so PrintEvaluation may
    // use the pointer but must not keep it.
    PrintEvaluation((s + ", ticks").c_str(), "Playback/" + s + "/ticks");
    PrintEvaluation((s + ", frames").c_str(), "Playback/" + s + "/frames");
    PrintEvaluation((s + ", random access").c_str(), "RandomAccess/" + s);
  }
  std::printf("\nScrubbing, 50 nodes of 8 keys: a random tick against consecutive ticks\n");
  for (const char* scheme : {"Linear", "Smooth"}) {
    const std::string s = scheme;
    PrintEvaluation((s + ", scrub ticks").c_str(), "Scrub/" + s + "/ticks");
    PrintEvaluation((s + ", scrub random").c_str(), "Scrub/" + s + "/random");
    const double ratio =
        Nanoseconds("Scrub/" + s + "/random") / Nanoseconds("Scrub/" + s + "/ticks");
    // NaN when either scrub run is absent; the line is then dropped, so no verdict is given on a
    // missing measurement.
    if (!std::isnan(ratio))
      std::printf("  %s: random ticks cost %.2f x consecutive ticks (at most 2.5: %s)\n", scheme,
                  ratio, Verdict(ratio <= 2.5));
  }
  // The most power calls one evaluation may cost during consecutive ticks, per scheme. The scheme
  // is also part of the benchmark name looked up below.
  const struct {
    const char* scheme;
    double goal;
  } goals[] = {{"Linear", 0.1}, {"Smooth", 0.3}};
  for (const auto& g : goals) {
    const std::string name = std::string("Playback/") + g.scheme + "/ticks";
    // Takes the benchmark's own counter instead of dividing by the AffinePow figure, so the
    // evaluation and the power call it is compared with were timed in the same loops.
    const double calls = Counter(name, "power_calls_per_eval");
    if (std::isnan(calls)) {
      std::printf("Goal 6: %s playback not measured in this run\n", g.scheme);
      continue;
    }
    // The goal prints with one decimal, so a limit such as 0.25 would need a wider format to show
    // what the verdict really compares.
    std::printf(
        "Goal 6: %s playback %.0f ns = %.3f power calls per evaluation (at most %.1f: "
        "%s)\n",
        g.scheme, Nanoseconds(name), calls, g.goal, Verdict(calls <= g.goal));
  }
}

// Runs after the last report, when medians have replaced the single runs, so the Print methods see
// settled figures. They only read the map and can be reordered, apart from the reading order of
// the output.
void RatioReport::Finalize() {
  ConsoleReporter::Finalize();
  PrintPowerTable();
  PrintEvaluationGoals();
  PrintKeyCountGoals();
  PrintAllocations();
  PrintPowLines();
  PrintSplitPower();
  PrintBatchPower();
  PrintThreadedBatchPower();
  PrintPlaybackGoals();
  // Pushes the summary out of the stdio buffer, which can hold it back when stdout is a file or a
  // pipe.
  std::fflush(stdout);
}
