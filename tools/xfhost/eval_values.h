#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/live_scene.h"
#include "tools/xfhost/eval_format.h"
#include "tools/xfhost/output_file.h"

// The times to evaluate, in the unit the person asked for (ticks, or frames).
struct TimeRange {
  int64_t start = 0, end = -1, step = 1;
  std::vector<int64_t> list;
  uint64_t Count() const {
    return list.empty() ? (end < start ? 0 : uint64_t((end - start) / step) + 1) : list.size();
  }
  int64_t At(uint64_t i) const { return list.empty() ? start + int64_t(i) * step : list[i]; }
};

// The time in ticks, false when it leaves the 32-bit ticks.
bool ToTicks(int64_t value, bool frames, int ticksPerFrame, TimeValue& t);

// What `eval` evaluates and how it writes it.
struct EvalRequest {
  std::vector<const LiveScene::Node*> nodes;
  TimeRange times;  // checked to lie within the 32-bit ticks
  int ticksPerFrame = 160;
  EvalShape shape;
  int jobs = 1;
};

// The values that are not finite, for the warning at the end.
struct NotFiniteTally {
  long long count = 0;
  std::string first;  // where the first in the output is: "time 5 of node \"n\""
};

// Evaluates every node at every time and writes the values to `out` as they come, in the
// nodes' order, each node's times in order: the bytes of one thread for any `jobs`. Memory
// stays within a window of chunks whatever the number of values. False when a write failed
// or a held signal came (out.Stopped()); `out` is then the caller's to finish or give up.
bool WriteEvalValues(const EvalRequest& request, StreamedOutput& out, NotFiniteTally& tally);
