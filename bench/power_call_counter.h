#pragma once

// Counts the decompositions and raises of the engine made by anyone in this process: the
// controllers, AffinePow and the benchmarks themselves. The link wraps the engine's entry
// points (see CMakeLists.txt), so the engine and the controllers stay as they ship. The
// benchmarks run on one thread, so the counts are plain integers.

struct PowerCallCount {
  long long decompositions = 0;
  long long raises = 0;
};

PowerCallCount PowerCalls();

// True when one AffinePow call counts as one decomposition and one raise: the wrapped entry
// points are still the ones every power goes through.
bool PowerCallCountsHold();
