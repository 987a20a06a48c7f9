#pragma once

// Counts the decompositions and raises of the engine made by anyone in this process: the
// controllers, AffinePow and the benchmarks themselves. The link wraps the engine's entry
// points (see CMakeLists.txt), so the engine and the controllers stay as they ship. Each
// thread counts its own calls.

struct PowerCallCount {
  long long decompositions = 0;
  long long raises = 0;
};

// The calls made so far on the calling thread.
PowerCallCount PowerCalls();

// True when one AffinePow call counts as one decomposition and one raise, and a batch of two
// as two decompositions: the wrapped entry points are still the ones every power goes through.
bool PowerCallCountsHold();
