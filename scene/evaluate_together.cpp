/*
 * Sizes the groups of nodes a thread evaluates together and has the module prepare a group's
 * controllers at one time.
 */
#include "scene/evaluate_together.h"

#include "scene/node_jobs.h"

std::size_t NodesTogether(std::size_t nodes, int jobs, std::size_t most) {
  const std::size_t threads = std::size_t(ThreadCount(jobs));
  // Rounds up: 10 nodes on 4 threads give 3.
  return std::clamp<std::size_t>((nodes + threads - 1) / threads, 1,
                                 std::max<std::size_t>(most, 1));
}

std::size_t PrepareAt(const ModuleLibrary& module, std::span<Control* const> controllers,
                      TimeValue t, std::vector<TimeValue>& times) {
  times.assign(controllers.size(), t);
  return module.PrepareEvaluations(controllers.data(), times.data(), controllers.size());
}
