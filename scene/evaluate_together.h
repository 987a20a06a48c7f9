#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "host/module_loader.h"
#include "hostapi/control.h"
#include "scene/live_scene.h"

// The values of a group of controllers, each used by this thread alone meanwhile, at each of
// `ticks`: put (k, i, value) for controllers[k]'s absolute value at ticks[i], bit for bit what
// LiveScene::Evaluate gives, each once, each controller's in the order of the ticks.
//
// The module is first handed the controllers at a run's first tick, to make together the
// decompositions their evaluations would make one by one (hostapi/prepare_evaluations.h).
// Where it made any, the controllers are still meeting segments they do not keep: the run is
// evaluated tick by tick, each tick prepared so. Where it made none, the run is evaluated node
// by node, which keeps each controller's kept values in the processor's cache, and each such
// run is twice as long as the one before. Returns the decompositions the module made.
template <class Put>
std::size_t EvaluateTogether(const ModuleLibrary& module, std::span<Control* const> controllers,
                             std::span<const TimeValue> ticks, Put&& put);

// The runs' lengths: a run made tick by tick, and the longest made node by node.
inline constexpr std::size_t kTicksTogether = 64;
inline constexpr std::size_t kMostTicksNodeByNode = 4096;

// How many of `nodes` nodes one thread evaluates together: enough that the decompositions they
// make at one tick fill the vector lanes, fewer where that keeps `jobs` threads (0: one per
// core) busy, and at most `most`.
inline constexpr std::size_t kMostNodesTogether = 16;
std::size_t NodesTogether(std::size_t nodes, int jobs, std::size_t most = kMostNodesTogether);

// Every controller prepared at t (`times` is scratch); the decompositions made.
std::size_t PrepareAt(const ModuleLibrary& module, std::span<Control* const> controllers,
                      TimeValue t, std::vector<TimeValue>& times);

template <class Put>
std::size_t EvaluateTogether(const ModuleLibrary& module, std::span<Control* const> controllers,
                             std::span<const TimeValue> ticks, Put&& put) {
  const std::size_t count = controllers.size();
  const bool prepares = count > 1 && module.PreparesEvaluations();
  std::vector<TimeValue> times;
  std::size_t made = 0, quiet = kTicksTogether / 2;
  for (std::size_t first = 0; first < ticks.size();) {
    const std::size_t probed = prepares ? PrepareAt(module, controllers, ticks[first], times) : 0;
    made += probed;
    quiet = probed > 0 ? kTicksTogether / 2 : std::min(2 * quiet, kMostTicksNodeByNode);
    const std::size_t last = std::min(ticks.size(), first + (probed > 0 ? kTicksTogether : quiet));
    if (probed > 0) {
      for (std::size_t i = first; i < last; ++i) {
        if (i > first) made += PrepareAt(module, controllers, ticks[i], times);
        for (std::size_t k = 0; k < count; ++k)
          put(k, i, LiveScene::Evaluate(*controllers[k], ticks[i]));
      }
    } else {
      for (std::size_t k = 0; k < count; ++k)
        for (std::size_t i = first; i < last; ++i)
          put(k, i, LiveScene::Evaluate(*controllers[k], ticks[i]));
    }
    first = last;
  }
  return made;
}
