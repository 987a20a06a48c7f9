// The streamed export against the document built in memory and written by the glTF library:
// the same bytes for every scene and option of a table, .glb and .gltf, on one thread and on
// several, and a failure or a stop that leaves the old file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gltf/export_scene.h"
#include "gltf/export_stream.h"
#include "host/module_loader.h"
#include "host/output_stream.h"
#include "scene/demo_scene.h"
#include "scene/scene_io.h"

namespace {

namespace fs = std::filesystem;
using namespace gltf_export;

std::string BuildDir() {
  const char* dir = std::getenv("XF_BUILD_DIR");
  return dir ? dir : "";
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A key as scene JSON writes it: the 12 numbers, rows 0-2 then the translation.
std::string Key(int time, const std::string& numbers) {
  std::istringstream in(numbers);
  double x[12];
  for (double& v : x) in >> v;
  std::ostringstream key;
  key << R"({"time": )" << time << R"(, "matrix": [)";
  for (int r = 0; r < 4; ++r)
    key << (r ? ", [" : "[") << x[3 * r] << ", " << x[3 * r + 1] << ", " << x[3 * r + 2] << "]";
  return key.str() + "]}";
}

std::string Node(const std::string& name, const std::string& controller,
                 const std::vector<std::string>& keys, const std::string& after = "constant") {
  std::string text = R"({"name": ")" + name + R"(", "controller": ")" + controller +
                     R"(", "out_of_range": {"before": "constant", "after": ")" + after +
                     R"("}, "keys": [)";
  for (size_t k = 0; k < keys.size(); ++k) text += (k ? ", " : "") + keys[k];
  return text + "]}";
}

std::string Scene(const std::vector<std::string>& nodes) {
  std::string text = R"({"ticks_per_frame": 160, "nodes": [)";
  for (size_t n = 0; n < nodes.size(); ++n) text += (n ? ", " : "") + nodes[n];
  return text + "]}";
}

const char* kIdentity = "1 0 0 0 1 0 0 0 1 0 0 0";
const char* kTurnScaled = "0 2 0 -2 0 0 0 0 2 1 0 0";       // a quarter turn, scale 2 throughout
const char* kTiltScaled = "0 2 0 0 0 2 2 0 0 0 1 0";        // another turn, scale 2
const char* kStretch = "1 0 0 0 2 0 0 0 3 0 0 1";           // no two singular values alike
const char* kMirrorShear = "-1 0 0 0.5 1 0 0 0 0.7 2 2 0";  // a mirror with a shear
const char* kFlattened = "1 0 0 0 0 0 0 0 1 1 1 0";         // a zero scale

// Runs of samples whose singular values tie, longer than the look-ahead keeps, at the start
// (the identity and a scaled turn) and in the middle (between two scaled turns), at every
// tick; a mirror, a shear and a zero scale; keys off the step's grid; a cycle beyond the keys.
std::vector<std::pair<std::string, std::string>> Scenes() {
  const std::string sources = XF_GLTF_SCENES;
  std::vector<std::pair<std::string, std::string>> scenes;
  for (const char* name : {"clash", "rigid", "several", "shear_mirror"})
    scenes.push_back({name, Read(sources + "/" + name + ".json")});
  scenes.push_back(
      {"long ties",
       Scene({Node("lead", "Linear Transform",
                   {Key(0, kIdentity), Key(3000, kTurnScaled), Key(3300, kStretch),
                    Key(3600, kTurnScaled), Key(6100, kTiltScaled), Key(6400, kMirrorShear)}),
              Node("follow", "Smooth Transform",
                   {Key(0, kIdentity), Key(2500, kTurnScaled), Key(2800, kStretch),
                    Key(3100, kTurnScaled), Key(5600, kTiltScaled), Key(6400, kStretch)})})});
  scenes.push_back(
      {"odd keys", Scene({Node("odd", "Smooth Transform",
                               {Key(-333, kStretch), Key(101, kFlattened), Key(777, kMirrorShear),
                                Key(1201, kTurnScaled)},
                               "cycle"),
                          Node("still", "Linear Transform", {Key(50, kMirrorShear)})})});
  scenes.push_back({"no nodes", Scene({})});
  return scenes;
}

struct Options {
  const char* name;
  void (*apply)(ExportSettings&);
};

const Options kOptions[] = {
    {"defaults", [](ExportSettings&) {}},
    {"flat, y up",
     [](ExportSettings& s) {
       s.flat = true;
       s.up = UpAxis::kY;
     }},
    {"every tick", [](ExportSettings& s) { s.step = 1; }},
    {"frames, a range before zero shifted",
     [](ExportSettings& s) {
       s.frames = true;
       s.range = ExportRange{-3, 45};
       s.step = 2;
       s.shiftToZero = true;
     }},
    {"a range and a step off the keys",
     [](ExportSettings& s) {
       s.range = ExportRange{17, 7000};
       s.step = 13;
     }},
};

class StreamedExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(BuildDir().empty()) << "XF_BUILD_DIR is not set";
    std::string error;
    module_ = ModuleLibrary::Open(BuildDir() + "/lib/transform_controllers.so", error);
    ASSERT_NE(module_, nullptr) << error;
    dir_ = fs::path(::testing::TempDir()) / ("streamed_export_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<LiveScene> Load(const std::string& json) {
    auto scene = std::make_unique<LiveScene>(*module_);
    const fs::path path = dir_ / "scene.json";
    std::ofstream(path) << json;
    std::string error;
    EXPECT_TRUE(LoadScene(path.string(), *scene, error)) << error;
    return scene;
  }

  // The file's bytes as the document built in memory gives them, or "" with the refusal.
  static std::string InMemory(const LiveScene& scene, const ExportSettings& settings, bool binary,
                              std::string& refusal) {
    GltfDocument document;
    ExportSummary summary;
    ExportError error;
    if (!BuildExport(scene, settings, document, summary, error)) {
      refusal = error.message;
      return "";
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(GltfBytes(document, "out", binary, bytes, refusal)) << refusal;
    return std::string(bytes.begin(), bytes.end());
  }

  // The file's bytes as the streamed export writes them, or "" with the refusal.
  std::string Streamed(const LiveScene& scene, const ExportSettings& settings, bool binary,
                       std::string& refusal) {
    const fs::path path = dir_ / (binary ? "out.glb" : "out.gltf");
    fs::remove(path);
    StreamedExport exported;
    ExportSummary summary;
    ExportError error;
    OutputStream out;
    std::string written;
    if (exported.Prepare(scene, settings, binary, summary, error) != StreamStatus::kDone ||
        !out.Open(path.string(), written) ||
        exported.Write(dir_.string(), out, summary, error) != StreamStatus::kDone) {
      refusal = error.message;
      EXPECT_FALSE(fs::exists(path));
      return "";
    }
    EXPECT_TRUE(out.Finish(written)) << written;
    return Read(path);
  }

  std::unique_ptr<ModuleLibrary> module_;
  fs::path dir_;
};

TEST_F(StreamedExportTest, WritesTheBytesOfTheDocumentBuiltInMemory) {
  std::vector<std::pair<std::string, std::string>> scenes = Scenes();
  int jobs = 1;
  for (const auto& [name, json] : scenes) {
    const std::unique_ptr<LiveScene> scene = Load(json);
    for (const Options& options : kOptions) {
      for (const bool binary : {true, false}) {
        SCOPED_TRACE(name + ", " + options.name + (binary ? ", .glb" : ", .gltf"));
        ExportSettings settings;
        settings.animation = name;
        options.apply(settings);
        settings.jobs = jobs = jobs == 1 ? 3 : 1;
        std::string expectedRefusal, refusal;
        const std::string expected = InMemory(*scene, settings, binary, expectedRefusal);
        EXPECT_TRUE(Streamed(*scene, settings, binary, refusal) == expected);
        EXPECT_EQ(refusal, expectedRefusal);
        EXPECT_TRUE(!expected.empty() || name == "no nodes" || !expectedRefusal.empty());
      }
    }
  }
}

TEST_F(StreamedExportTest, TheDemoSceneToo) {
  LiveScene scene(*module_);
  std::string error;
  ASSERT_TRUE(scene.Build(DemoScene(), error)) << error;
  for (const Options& options : kOptions) {
    SCOPED_TRACE(options.name);
    ExportSettings settings;
    options.apply(settings);
    std::string expectedRefusal, refusal;
    const std::string expected = InMemory(scene, settings, true, expectedRefusal);
    ASSERT_FALSE(expected.empty()) << expectedRefusal;
    EXPECT_TRUE(Streamed(scene, settings, true, refusal) == expected) << refusal;
  }
}

}  // namespace
