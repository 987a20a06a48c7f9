#pragma once

#include <cstdint>
#include <string>

#include "hostapi/matrix3.h"

// The forms `eval` writes. Text, csv and JSON are text; npy is NumPy's array file: one float32
// array (nodes, times, 4, 3), its header first.
enum class EvalFormat { kText, kCsv, kJson, kNpy };

// What every value's form depends on beside the value itself.
struct EvalShape {
  EvalFormat format = EvalFormat::kText;
  uint64_t nodes = 0;
  uint64_t times = 0;  // per node
  bool frames = false;
};

// A node's name as each form spells it, made once per node.
struct EvalNodeName {
  EvalNodeName(const std::string& name, const EvalShape& shape);
  std::string prefix;  // what starts each of its values: the name and a separator, quoted
};

// What comes before the first value.
std::string EvalHeader(const EvalShape& shape);
// Value `index` (counted over all nodes, in the order written) of the node named `name`, at
// `time` in the unit asked for; separators between values included.
void AppendEvalValue(const EvalShape& shape, const EvalNodeName& name, uint64_t index, int64_t time,
                     const Matrix3& m, std::string& out);
// What comes after the last value.
std::string EvalFooter(const EvalShape& shape);
