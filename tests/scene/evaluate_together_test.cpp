// Nodes evaluated together through the module's preparation give every node's value at every
// tick exactly once, bit for bit what the node evaluated alone gives, whichever way the runs
// of ticks go and at any kept-memory budget; a module without the preparation is evaluated
// node by node.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/kept_memory_budget.h"
#include "host/module_loader.h"
#include "scene/evaluate_together.h"
#include "scene/live_scene.h"

namespace {

std::string BuildDir() {
  const char* dir = std::getenv("XF_BUILD_DIR");
  return dir ? dir : "";
}

std::unique_ptr<ModuleLibrary> Open(const std::string& name) {
  std::string error;
  auto module = ModuleLibrary::Open(BuildDir() + "/lib/" + name, error);
  EXPECT_NE(module, nullptr) << error;
  return module;
}

// Seeded keys of both classes, turning up to 170 degrees with scales and shears, a zero scale
// on one node and out-of-range types of every kind; 90 keys on nodes 22 and 23, more segments
// than a controller keeps, so that the nodes keep meeting segments they do not keep.
Scene SeededScene(int nodes) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> unit(-1, 1);
  Scene scene;
  for (int n = 0; n < nodes; ++n) {
    SceneNode node;
    node.name = "n" + std::to_string(n);
    node.controller = n % 2 ? "Smooth Transform" : "Linear Transform";
    node.ortBefore = 1 + n % 7;
    node.ortAfter = 1 + (n / 2) % 7;
    const int keys = n >= 22 ? 90 : 2 + n % 7;
    for (int k = 0; k < keys; ++k) {
      Matrix3 m = RotAngleAxisMatrix({unit(rng), unit(rng), 1}, 2.9f * unit(rng));
      m = m * ScaleMatrix(
                  {1.2f + 0.5f * unit(rng), 1.2f + 0.5f * unit(rng), n == 5 && k == 1 ? 0 : 1.1f});
      m.SetTrans({5 * unit(rng), 5 * unit(rng), 5 * unit(rng)});
      node.keys.push_back({TimeValue(k * 2400 + n * 7), m, false});
    }
    scene.nodes.push_back(node);
  }
  return scene;
}

std::vector<TimeValue> Ticks(int count) {
  std::mt19937 rng(9);
  std::uniform_int_distribution<TimeValue> pick(-40000, 240000);
  std::vector<TimeValue> ticks;
  for (int i = 0; i < count; ++i) ticks.push_back(i % 50 == 7 ? ticks.back() : pick(rng));
  return ticks;
}

class EvaluateTogetherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(BuildDir().empty()) << "XF_BUILD_DIR is not set";
    module_ = Open("transform_controllers.so");
    ASSERT_NE(module_, nullptr);
  }

  std::unique_ptr<LiveScene> Built(int nodes) {
    auto scene = std::make_unique<LiveScene>(*module_);
    std::string error;
    EXPECT_TRUE(scene->Build(SeededScene(nodes), error)) << error;
    return scene;
  }

  // The nodes of a scene evaluated together through `module` against those of a second scene
  // evaluated alone: values that differ, values put twice or out of tick order, or not put.
  struct Outcome {
    int differing = 0, misplaced = 0;
    std::size_t prepared = 0;
  };
  Outcome Compare(const ModuleLibrary& module, int nodes, const std::vector<TimeValue>& ticks) {
    const auto together = Built(nodes), alone = Built(nodes);
    std::vector<Control*> controllers;
    for (const LiveScene::Node& node : together->Nodes())
      controllers.push_back(node.controller.get());
    std::vector<Matrix3> values(controllers.size() * ticks.size());
    std::vector<long> nextTick(controllers.size(), 0);
    Outcome outcome;
    outcome.prepared = EvaluateTogether(module, controllers, ticks,
                                        [&](std::size_t k, std::size_t i, const Matrix3& m) {
                                          outcome.misplaced += long(i) != nextTick[k]++;
                                          values[k * ticks.size() + i] = m;
                                        });
    for (std::size_t k = 0; k < controllers.size(); ++k) {
      outcome.misplaced += nextTick[k] != long(ticks.size());
      for (std::size_t i = 0; i < ticks.size(); ++i) {
        const Matrix3 expected = LiveScene::Evaluate(*alone->Nodes()[k].controller, ticks[i]);
        outcome.differing +=
            std::memcmp(&expected, &values[k * ticks.size() + i], sizeof expected) != 0;
      }
    }
    return outcome;
  }

  std::unique_ptr<ModuleLibrary> module_;
};

TEST_F(EvaluateTogetherTest, GivesEachNodesOwnValuesAtAnyBudget) {
  for (const std::size_t budget : {kDefaultKeptMemoryBudget, std::size_t(0)}) {
    SetKeptMemoryBudget(budget);
    // Without the long nodes the runs of ticks go node by node once every segment is kept.
    for (const auto& [nodes, count] : {std::pair(24, 1), {24, 40}, {24, 1500}, {22, 1500}}) {
      SCOPED_TRACE("budget " + std::to_string(budget) + ", " + std::to_string(nodes) + " nodes, " +
                   std::to_string(count) + " ticks");
      const Outcome outcome = Compare(*module_, nodes, Ticks(count));
      EXPECT_EQ(outcome.differing, 0);
      EXPECT_EQ(outcome.misplaced, 0);
      EXPECT_GT(outcome.prepared, 0u) << "the first tick meets segments no node keeps";
    }
  }
  SetKeptMemoryBudget(kDefaultKeptMemoryBudget);
}

TEST_F(EvaluateTogetherTest, AModuleWithoutThePreparationIsEvaluatedNodeByNode) {
  const auto older = Open("xf_older_module.so");
  ASSERT_NE(older, nullptr);
  const Outcome outcome = Compare(*older, 24, Ticks(200));
  EXPECT_EQ(outcome.differing, 0);
  EXPECT_EQ(outcome.misplaced, 0);
  EXPECT_EQ(outcome.prepared, 0u);
}

TEST(NodesTogether, FillTheThreadsFirst) {
  EXPECT_EQ(NodesTogether(1000, 15), kMostNodesTogether);
  EXPECT_EQ(NodesTogether(30, 15), 2u);
  EXPECT_EQ(NodesTogether(4, 15), 1u);
  EXPECT_EQ(NodesTogether(0, 1), 1u);
  EXPECT_EQ(NodesTogether(1000, 1, 0), 1u) << "one at least";
}

}  // namespace
