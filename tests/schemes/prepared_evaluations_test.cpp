// Evaluations prepared together (the decompositions that many controllers' evaluations would
// make, made in one batch and handed to them to keep) give the very bits of evaluations made
// one by one, at any kept-memory budget, and leave the evaluations nothing to decompose.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "controller/prepare_evaluations.h"
#include "decomposition_count.h"
#include "host/kept_memory_budget.h"
#include "schemes/linear_transform.h"
#include "schemes/smooth_test_keys.h"
#include "schemes/smooth_transform.h"
#include "schemes/testing.h"

namespace {

using smooth_test::EvaluateAbsolute;
using smooth_test::Key;
using smooth_test::KeySet;

bool SameBits(const Matrix3& a, const Matrix3& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Keys that meet every way a segment moves: ordinary turns, a change of handedness, a zero
// scale, a NaN, half turns (negative eigenvalues), fast tumbles whose smooth blends need double.
KeySet Ordinary() {
  return smooth_test::SeededKeys(21, 8, 2.5);
}
KeySet Mirrored() {
  return smooth_test::SeededKeys(22, 6, 2.0, [](int j) { return j == 3; });
}
KeySet Flattened() {
  KeySet keys = smooth_test::SeededKeys(23, 5, 1.5);
  keys[2].value = smooth_test::Keyed(ScaleMatrix({1, 0, 1}), {1, 2, 3});
  return keys;
}
KeySet NotANumber() {
  KeySet keys = smooth_test::SeededKeys(24, 5, 1.5);
  keys[3].value.m[1][1] = std::nanf("");
  return keys;
}
KeySet HalfTurns() {
  KeySet keys;
  for (int j = 0; j < 5; ++j)
    keys.push_back(
        {TimeValue(3000 * j),
         smooth_test::Keyed(smooth_test::Rotation({0, 0, 1}, 3.14159265 * j), {float(j), 0, 0})});
  return keys;
}
KeySet Tumbling() {  // a spinning object's keys: its smooth segments blend in double
  return smooth_test::FromRows(
      {{0, {1.08f, 0.12f, 0.39f, -0.68f, 0.89f, -0.01f, -0.46f, 0.23f, 0.86f, 7.42f, 8.48f, 8.67f}},
       {5600,
        {1.29f, -1.54f, 1.81f, 2.38f, 0.4f, -0.36f, -0.17f, 2.57f, 1.01f, -3.21f, 7.51f, -0.31f}},
       {17440,
        {0.86f, 1.33f, -0.99f, -0.22f, -1.48f, 0.3f, 0.18f, 2.32f, -1.0f, 3.32f, -2.82f, 8.49f}},
       {19680,
        {1.94f, 0.02f, 0.66f, 0.04f, -0.52f, -0.1f, 0.64f, 0.43f, -1.91f, -4.92f, 6.74f, 8.08f}}});
}

struct NodeCase {
  KeySet keys;
  int before, after;  // out-of-range types
};

const std::vector<NodeCase>& NodeCases() {
  static const std::vector<NodeCase> cases = {
      {Ordinary(), ORT_CYCLE, ORT_LINEAR},
      {Mirrored(), ORT_LINEAR, ORT_OSCILLATE},
      {Flattened(), ORT_LINEAR, ORT_LINEAR},
      {NotANumber(), ORT_CONSTANT, ORT_CYCLE},
      {HalfTurns(), ORT_RELATIVE_REPEAT, ORT_LINEAR},
      {Tumbling(), ORT_IDENTITY, ORT_LOOP},
      {KeySet{{100, Matrix3(1)}}, ORT_LINEAR, ORT_LINEAR},
      {KeySet{}, ORT_LINEAR, ORT_CYCLE},
  };
  return cases;
}

// Each node case with both classes, keyed alike.
struct Scene {
  std::vector<std::unique_ptr<MatrixKeyControl>> nodes;
  std::vector<Control*> controls;

  Scene() {
    for (const NodeCase& nodeCase : NodeCases())
      for (const bool smooth : {false, true}) {
        std::unique_ptr<MatrixKeyControl> c;
        if (smooth)
          c = std::make_unique<SmoothTransform>(0);
        else
          c = std::make_unique<LinearTransform>(0);
        smooth_test::SetKeys(*c, nodeCase.keys);
        c->SetORT(nodeCase.before, ORT_BEFORE);
        c->SetORT(nodeCase.after, ORT_AFTER);
        controls.push_back(c.get());
        nodes.push_back(std::move(c));
      }
  }
};

// Seeded times over every key range and beyond it on both sides, the keys' own among them.
std::vector<TimeValue> Times(int count) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<TimeValue> pick(-30000, 60000);
  std::vector<TimeValue> times;
  for (int k = 0; k < count; ++k) times.push_back(k % 10 == 0 ? 5600 : pick(rng));
  return times;
}

struct Outcome {
  int differing = 0;
  std::size_t prepared = 0;
  long long evaluatorsOwn = 0;  // decompositions the evaluations made themselves
};

// Scene `alone` evaluated node by node at each time, scene `prepared` the same after a
// preparation of all its nodes, each at the time plus its index times `spread` ticks.
Outcome Compare(int spread) {
  Scene alone, prepared;
  Outcome outcome;
  const std::size_t n = alone.controls.size();
  for (const TimeValue t : Times(300)) {
    std::vector<TimeValue> at;
    for (std::size_t k = 0; k < n; ++k) at.push_back(t + TimeValue(k) * spread);
    outcome.prepared += PrepareEvaluations(prepared.controls, at);
    const long long before = OneByOneDecompositions(kSchemePowerMode);
    std::vector<Matrix3> values;
    for (std::size_t k = 0; k < n; ++k)
      values.push_back(EvaluateAbsolute(*prepared.nodes[k], at[k]));
    outcome.evaluatorsOwn += OneByOneDecompositions(kSchemePowerMode) - before;
    for (std::size_t k = 0; k < n; ++k)
      outcome.differing += !SameBits(values[k], EvaluateAbsolute(*alone.nodes[k], at[k]));
  }
  return outcome;
}

TEST(PreparedEvaluations, TheSceneMeetsEveryBlendPath) {
  std::set<BlendPath> paths;
  for (const NodeCase& nodeCase : NodeCases()) {
    SmoothTransform c(0);
    smooth_test::SetKeys(c, nodeCase.keys);
    for (int i = 0; i + 1 < c.keys.Count(); ++i)
      paths.insert(SmoothTransformTesting::SegmentBlendPath(c, i));
  }
  EXPECT_EQ(paths.size(), 3u) << "float, double and linear blends";
}

TEST(PreparedEvaluations, GiveTheBitsOfEvaluationsOneByOneAtAnyBudget) {
  for (const std::size_t budget : {kDefaultKeptMemoryBudget, std::size_t(0), std::size_t(20000)}) {
    SetKeptMemoryBudget(budget);
    for (const int spread : {0, 977}) {
      SCOPED_TRACE("budget " + std::to_string(budget) + ", spread " + std::to_string(spread));
      const Outcome outcome = Compare(spread);
      EXPECT_EQ(outcome.differing, 0);
      EXPECT_GT(outcome.prepared, 0u);
      EXPECT_EQ(outcome.evaluatorsOwn, 0) << "a decomposition the preparation did not make";
    }
  }
  SetKeptMemoryBudget(kDefaultKeptMemoryBudget);
}

TEST(PreparedEvaluations, ControllersWithNothingToPrepareAreLeftAsTheyAre) {
  Scene scene, fresh;
  Control other;  // a controller of no class of the module
  std::vector<Control*> controls = scene.controls;
  controls.push_back(&other);
  // A time evaluated already is in every value cache.
  const TimeValue t = 7000;
  for (Control* c : scene.controls) EvaluateAbsolute(*c, t);
  EXPECT_EQ(PrepareEvaluations(controls, std::vector<TimeValue>(controls.size(), t)), 0u);
  // Beyond the keys with the constant type and at a key's own time, nothing is decomposed.
  const std::vector<std::pair<std::size_t, TimeValue>> idle = {{6, -20000}, {7, -20000}, {0, 0}};
  for (const auto& [k, at] : idle) {
    Control* one[] = {scene.controls[k]};
    const TimeValue times[] = {at};
    EXPECT_EQ(PrepareEvaluations(one, times), 0u) << "node " << k << " at " << at;
    EXPECT_TRUE(
        SameBits(EvaluateAbsolute(*scene.nodes[k], at), EvaluateAbsolute(*fresh.nodes[k], at)));
  }
  Matrix3 value(1);
  Interval valid = FOREVER;
  other.EvaluateAt(t, &value, valid, CTRL_ABSOLUTE);
  EXPECT_TRUE(SameBits(value, Matrix3(1))) << "the other controller was not touched";
}

TEST(PreparedEvaluations, AControllerNamedTwiceIsPreparedForBoth) {
  for (const bool smooth : {false, true}) {
    Scene scene, alone;
    const std::size_t k = smooth ? 1 : 0;  // the ordinary keys
    Control* twice[] = {scene.controls[k], scene.controls[k]};
    const TimeValue times[] = {3000, 30000};
    EXPECT_GT(PrepareEvaluations(twice, times), 0u);
    const long long before = OneByOneDecompositions(kSchemePowerMode);
    const Matrix3 values[] = {EvaluateAbsolute(*scene.nodes[k], times[0]),
                              EvaluateAbsolute(*scene.nodes[k], times[1])};
    EXPECT_EQ(OneByOneDecompositions(kSchemePowerMode) - before, 0) << "smooth " << smooth;
    for (int i = 0; i < 2; ++i)
      EXPECT_TRUE(SameBits(values[i], EvaluateAbsolute(*alone.nodes[k], times[i])))
          << "at " << times[i];
  }
}

}  // namespace
