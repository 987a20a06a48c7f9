// Arbitrary text through xfhost's scene reader. Bad text must give an error, never a crash,
// hang or leak; a scene that reads must write back to the same scene, and build into live
// controllers that hold exactly its keys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/host_state.h"
#include "fuzz/module_under_test.h"
#include "fuzz/scene_compare.h"
#include "host/scene_file.h"
#include "scene/scene_io.h"
#include "scene/scene_json.h"

namespace {

// Building keys a controller one key at a time, and a smooth controller recomputes the
// velocities after each; more keys than this only make the input slow, not more telling.
constexpr size_t kMostKeysToBuild = 48;

size_t KeyCount(const Scene& scene) {
  size_t count = 0;
  for (const SceneNode& node : scene.nodes) count += node.keys.size();
  return count;
}

bool NamesAClass(const SceneNode& node) {
  return node.controller == "Linear Transform" || node.controller == "Smooth Transform";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ModuleUnderTest();  // loaded before the first input, so its coverage counts from the start
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetHostState();
  const std::vector<uint8_t> bytes(data, data + size);
  // Scene files start with these bytes; the scene file fuzzer reads those.
  if (size >= 4 && std::string(bytes.begin(), bytes.begin() + 4) == "XFSC") return 0;
  const std::string text(bytes.begin(), bytes.end());

  Scene scene;
  std::string error;
  if (!ParseSceneJson(text, "input.json", scene, error)) {
    FUZZ_CHECK(!error.empty(), "bad scene JSON gave no reason");
    return 0;
  }
  FUZZ_CHECK(JsonCanHold(scene), "the reader took a scene that the JSON cannot hold");

  const std::string written = SceneToJson(scene);
  Scene reread;
  FUZZ_CHECK(ParseSceneJson(written, "written.json", reread, error),
             "the scene's own JSON does not read back");
  FUZZ_CHECK(SameScene(reread, scene), "the scene's own JSON reads back as another scene");
  FUZZ_CHECK(SceneToJson(reread) == written, "the scene's JSON is not stable");

  if (KeyCount(scene) > kMostKeysToBuild) return 0;
  LiveScene live(ModuleUnderTest());
  if (!LoadSceneBytes(bytes, "input.json", live, error)) {
    bool unknownClass = false;
    for (const SceneNode& node : scene.nodes) unknownClass |= !NamesAClass(node);
    FUZZ_CHECK(unknownClass, "a readable scene with known classes did not build");
    return 0;
  }
  const Scene held = live.Describe();
  FUZZ_CHECK(SameScene(held, WithKeysInTimeOrder(scene)),
             "the live controllers do not hold the scene's keys");

  // xfhost save, then xfhost load: the same scene again.
  MemorySave save;
  live.Save(save);
  FUZZ_CHECK(save.Ok(), "a built scene's chunks do not nest");
  LiveScene loaded(ModuleUnderTest());
  FUZZ_CHECK(LoadSceneBytes(save.Bytes(), "saved.xfs", loaded, error),
             "a built scene's save does not load");
  FUZZ_CHECK(SameScene(loaded.Describe(), held), "a built scene's save loads as another scene");
  ResetHostState();
  return 0;
}
