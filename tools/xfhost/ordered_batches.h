#pragma once

#include <cstdio>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

// Turns one input line into its output text (appended to `output`); false with `error` set
// when the line is bad. `flagged` is set to the number of its results worth a warning.
using LineWork = std::function<bool(std::string_view line, std::string& output, std::string& error,
                                    int& flagged)>;

struct BatchFailure {
  long long lineNumber = 0;  // 0: no line failed
  std::string error;
  long long flagged = 0;           // results flagged by the lines written
  long long firstFlaggedLine = 0;  // 0: none
};

// Reads `in` line by line in batches of `jobs` slices, runs `work` on the slices on `jobs`
// threads, and writes every line's output to `out` in input order. Memory stays within one
// batch whatever the input's length. At the first bad line (in input order) everything before
// it is written and the run stops; `failure` then names the line (counted from 1). It also
// counts the flagged results of the lines written and names the first line with one.
void RunOrderedBatches(std::istream& in, std::FILE* out, int jobs, const LineWork& work,
                       BatchFailure& failure);
