#pragma once

#include <cstdio>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

// Turns one input line into its output text (appended to `output`); false with `error` set
// when the line is bad.
using LineWork =
    std::function<bool(std::string_view line, std::string& output, std::string& error)>;

struct BatchFailure {
  long long lineNumber = 0;  // 0: no line failed
  std::string error;
};

// Reads `in` line by line in batches of `jobs` slices, runs `work` on the slices on `jobs`
// threads, and writes every line's output to `out` in input order. Memory stays within one
// batch whatever the input's length. At the first bad line (in input order) everything before
// it is written and the run stops; `failure` then names the line (counted from 1).
void RunOrderedBatches(std::istream& in, std::FILE* out, int jobs, const LineWork& work,
                       BatchFailure& failure);
