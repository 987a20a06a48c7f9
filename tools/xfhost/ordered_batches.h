#pragma once

#include <cstdio>
#include <functional>
#include <istream>
#include <span>
#include <string>

// What a run of consecutive input lines gave: its output text up to its first bad line, and
// its results worth a warning. Line indices count from 0 at the run's first line.
struct SliceResult {
  std::string output;
  int failedAt = -1;  // the first bad line, -1 for none
  std::string error;
  long long flagged = 0;
  int firstFlagged = -1;  // the first line with a flagged result, -1 for none
};

// Turns a run of input lines into a SliceResult, which comes empty. Stops at a bad line.
using SliceWork = std::function<void(std::span<const std::string> lines, SliceResult& result)>;

struct BatchFailure {
  long long lineNumber = 0;  // 0: no line failed
  std::string error;
  long long flagged = 0;           // results flagged by the lines written
  long long firstFlaggedLine = 0;  // 0: none
};

// Reads `in` line by line in batches of `jobs` slices, runs `work` on the slices on `jobs`
// threads (one call a slice), and writes every line's output to `out` in input order. Memory stays
// within one batch whatever the input's length. At the first bad line (in input order) everything
// before it is written and the run stops; `failure` then names the line (counted from 1). It also
// counts the flagged results of the lines written and names the first line with one.
void RunOrderedBatches(std::istream& in, std::FILE* out, int jobs, const SliceWork& work,
                       BatchFailure& failure);
