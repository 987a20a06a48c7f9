#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report, then a summary of every goal: our times, the peers', and the ratios
// between them, from the median of the repetitions (or the single run without them).
class RatioReport : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Figure {
    double ns = 0.0;  // real time per iteration
    std::map<std::string, double> counters;
  };
  const Figure* Find(const std::string& name) const;
  double Nanoseconds(const std::string& name) const;                      // NaN when not run
  double Counter(const std::string& name, const std::string& key) const;  // NaN when not run

  void PrintPowerTable() const;
  void PrintEvaluationGoals() const;
  void PrintKeyCountGoals() const;
  void PrintAllocations() const;
  void PrintPowLines() const;
  void PrintSplitPower() const;
  void PrintBatchPower() const;
  void PrintThreadedBatchPower() const;
  void PrintEvaluation(const char* label, const std::string& name) const;
  void PrintPlaybackGoals() const;

  std::map<std::string, Figure> figures_;
  std::map<std::string, bool> hasMedian_;
};
