// Arbitrary bytes as a scene stream: straight into each controller class's Load, and as a
// whole scene file through xfhost's scene loading. Whatever loads must evaluate, save, and
// load again from its own save to the same bytes and the same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/controller_state.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/host_state.h"
#include "fuzz/module_under_test.h"
#include "fuzz/scene_compare.h"
#include "host/scene_file.h"
#include "scene/scene_io.h"
#include "scene/scene_json.h"
#include "schemes/linear_transform.h"
#include "schemes/smooth_transform.h"

namespace {

bool IsSceneFile(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 4 && bytes[0] == 'X' && bytes[1] == 'F' && bytes[2] == 'S' &&
         bytes[3] == 'C';
}

// The bytes as one controller's chunks, at the top level of the stream.
template <class Controller>
void CheckControllerChunks(const std::vector<uint8_t>& bytes, int ortBefore, int ortAfter) {
  Controller first(1);
  MemoryLoad load(bytes);
  first.Load(&load);  // whatever the result, what was read must work
  FUZZ_CHECK(SegmentCount(first) == first.keys.Count(), "segments and keys differ in number");
  first.SetORT(ortBefore, ORT_BEFORE);
  first.SetORT(ortAfter, ORT_AFTER);
  const std::vector<TimeValue> times = ProbeTimes(first);
  Probe(first, times);  // moves the cache, as a host's evaluations do

  const std::vector<uint8_t> saved = SavedBytes(first);
  Controller second(1);
  MemoryLoad reload(saved);
  FUZZ_CHECK(second.Load(&reload) == IO_OK, "a controller's own save does not load");
  FUZZ_CHECK(SavedBytes(second) == saved, "a reloaded save saves different bytes");
  second.aflag = first.aflag;  // the host keeps the out-of-range types
  FUZZ_CHECK(SameBits(Probe(second, times), Probe(first, times)),
             "a reloaded save evaluates differently");
}

std::vector<std::vector<Matrix3>> ProbeNodes(const LiveScene& scene,
                                             const std::vector<std::vector<TimeValue>>& times) {
  std::vector<std::vector<Matrix3>> values;
  for (size_t i = 0; i < scene.Nodes().size(); ++i)
    values.push_back(Probe(*scene.Nodes()[i].controller, times[i]));
  return values;
}

bool SameValues(const std::vector<std::vector<Matrix3>>& a,
                const std::vector<std::vector<Matrix3>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameBits(a[i], b[i])) return false;
  return true;
}

// The bytes as a scene file, read as `xfhost load` reads and prints it, then saved as
// `xfhost save` writes it.
void CheckSceneFile(const std::vector<uint8_t>& bytes) {
  const ModuleLibrary& module = ModuleUnderTest();
  LiveScene first(module);
  std::string error;
  if (!LoadSceneBytes(bytes, "input.xfs", first, error)) {
    FUZZ_CHECK(!error.empty(), "a scene file failed to load without a reason");
    return;
  }
  const Scene described = first.Describe();
  const std::string json = SceneToJson(described);
  if (JsonCanHold(described)) {
    Scene printed;
    FUZZ_CHECK(ParseSceneJson(json, "printed.json", printed, error),
               "the JSON printed for a loaded scene does not read back");
    FUZZ_CHECK(SameScene(printed, described),
               "the JSON printed for a loaded scene reads back differently");
  }
  std::vector<std::vector<TimeValue>> times;
  for (const LiveScene::Node& node : first.Nodes()) times.push_back(ProbeTimes(*node.controller));
  ProbeNodes(first, times);

  MemorySave save;
  first.Save(save);
  FUZZ_CHECK(save.Ok(), "a loaded scene's chunks do not nest");
  LiveScene second(module);
  FUZZ_CHECK(LoadSceneBytes(save.Bytes(), "saved.xfs", second, error),
             "a saved scene does not load");
  MemorySave again;
  second.Save(again);
  FUZZ_CHECK(again.Bytes() == save.Bytes(), "a reloaded scene saves different bytes");
  FUZZ_CHECK(SameValues(ProbeNodes(second, times), ProbeNodes(first, times)),
             "a reloaded scene evaluates differently");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ModuleUnderTest();  // loaded before the first input, so its coverage counts from the start
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetHostState();
  const std::vector<uint8_t> bytes(data, data + size);
  // Out-of-range types for the controller checks, varied from input to input.
  const int before = 1 + int(size % 7), after = 1 + int(size / 7 % 7);
  CheckControllerChunks<LinearTransform>(bytes, before, after);
  CheckControllerChunks<SmoothTransform>(bytes, before, after);
  if (IsSceneFile(bytes)) CheckSceneFile(bytes);
  ResetHostState();
  return 0;
}
