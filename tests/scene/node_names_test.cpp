// A live scene's nodes found by name, through additions and removals anywhere in the scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/module_loader.h"
#include "scene/live_scene.h"

namespace {

class NodeNames : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* buildDir = std::getenv("XF_BUILD_DIR");
    ASSERT_NE(buildDir, nullptr) << "XF_BUILD_DIR is not set";
    std::string error;
    module = ModuleLibrary::Open(std::string(buildDir) + "/lib/transform_controllers.so", error);
    ASSERT_NE(module, nullptr) << error;
    scene = std::make_unique<LiveScene>(*module);
  }

  void Add(const std::string& name) {
    std::string error;
    ASSERT_NE(scene->AddNode(name, "Linear Transform", error), nullptr) << name << ": " << error;
  }

  // Every name of `expected` finds its own node, in that order, and no other name is found.
  void ExpectNodes(const std::vector<std::string>& expected, const std::vector<std::string>& gone) {
    ASSERT_EQ(scene->Nodes().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      size_t index = 0;
      ASSERT_TRUE(scene->FindNode(expected[i], index)) << expected[i];
      EXPECT_EQ(index, i) << expected[i];
      EXPECT_EQ(scene->Nodes()[i].name, expected[i]);
    }
    for (const std::string& name : gone) {
      size_t index = 0;
      EXPECT_FALSE(scene->FindNode(name, index)) << name;
    }
  }

  std::unique_ptr<ModuleLibrary> module;
  std::unique_ptr<LiveScene> scene;
};

TEST_F(NodeNames, RemovalsShiftTheLaterNodesAndFreeTheirNames) {
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("n" + std::to_string(i));
  for (const std::string& name : names) Add(name);
  // The first, one in the middle and the last.
  for (const std::string removed : {"n0", "n150", "n299"}) {
    EXPECT_TRUE(scene->RemoveNode(removed));
    EXPECT_FALSE(scene->RemoveNode(removed)) << "a second removal of " << removed;
    names.erase(std::find(names.begin(), names.end(), removed));
  }
  ExpectNodes(names, {"n0", "n150", "n299"});
  // A freed name is taken again, at the end; a name in use stays refused.
  Add("n150");
  names.push_back("n150");
  std::string error;
  EXPECT_EQ(scene->AddNode("n7", "Smooth Transform", error), nullptr);
  EXPECT_EQ(error, "name: a second node named \"n7\"");
  EXPECT_EQ(scene->AddNode("n150", "Smooth Transform", error), nullptr);
  ExpectNodes(names, {"n0", "n299"});
}

TEST_F(NodeNames, RemovingANodeByItsOwnNameLeavesTheOthersFound) {
  for (const char* name : {"a", "b", "c"}) Add(name);
  // The name passed is the node's own string, which the removal destroys.
  EXPECT_TRUE(scene->RemoveNode(scene->Nodes()[1].name));
  ExpectNodes({"a", "c"}, {"b"});
}

TEST_F(NodeNames, NamedNodesComeInTheScenesOrderEachOnce) {
  for (const char* name : {"a", "b", "c", "d"}) Add(name);
  ASSERT_TRUE(scene->RemoveNode("a"));
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> found;
  } cases[] = {
      {{}, {"b", "c", "d"}},
      {{"d", "b", "d"}, {"b", "d"}},
      {{"c"}, {"c"}},
  };
  for (const auto& c : cases) {
    std::vector<const LiveScene::Node*> found;
    std::string error;
    ASSERT_TRUE(scene->FindNodes(c.names, found, error)) << error;
    std::vector<std::string> foundNames;
    for (const LiveScene::Node* node : found) foundNames.push_back(node->name);
    EXPECT_EQ(foundNames, c.found);
  }
  std::vector<const LiveScene::Node*> found;
  std::string error;
  EXPECT_FALSE(scene->FindNodes({"b", "a"}, found, error));
  EXPECT_EQ(error, "no node named \"a\"");
}

}  // namespace
