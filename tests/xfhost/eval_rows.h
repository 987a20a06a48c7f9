#pragma once

// The text output of `xfhost eval`: one line per node and time.

#include <cstdint>
#include <string>
#include <vector>

struct EvalRow {
  std::string node;                 // empty when one node was evaluated
  int64_t time = 0;                 // ticks, or frames with --frames
  std::vector<std::string> fields;  // the 12 numbers as printed
  float Value(int k) const;
};

// Fails the test on a line that is not a time and 12 numbers, optionally after a node name.
std::vector<EvalRow> ParseEvalText(const std::string& out);

// The shortest decimal that reads back to the same float.
std::string ShortestText(float value);
uint32_t Bits(float value);
