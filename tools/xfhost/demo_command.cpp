/*
 * Runs one demonstration from start to end: it builds a scene from a fixed description, prints
 * sampled transforms, writes the scene as JSON and as a scene file, loads the latter back,
 * compares the two scenes and draws pictures. The stages run in that order and the first failure
 * ends the run, so files written by earlier stages stay in the folder. Registration ties the
 * options to a callback, which turns the result into the exit status.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/scene_file.h"
#include "render/render_scene.h"
#include "scene/demo_scene.h"
#include "scene/scene_io.h"
#include "scene/scene_json.h"
#include "tools/xfhost/commands.h"
#include "tools/xfhost/module_session.h"
#include "tools/xfhost/out_of_memory.h"
#include "tools/xfhost/output_file.h"

namespace {

struct DemoOptions {
  std::string out = "demo-out";
  std::string modulePath;
};

void PrintTable(const LiveScene& scene) {
  std::printf("%-8s %6s  %-28s %s\n", "node", "frame", "translation", "diagonal");
  for (const LiveScene::Node& node : scene.Nodes()) {
    // Seven rows a node, at ticks 0, 1200 and so on to 7200.
    for (TimeValue t = 0; t <= 7200; t += 1200) {
      const Matrix3 m = LiveScene::Evaluate(*node.controller, t);
      std::printf("%-8s %6d  %8.4f %8.4f %8.4f   %8.4f %8.4f %8.4f\n", node.name.c_str(),
                  t / scene.TicksPerFrame(), m.m[3][0], m.m[3][1], m.m[3][2], m.m[0][0], m.m[1][1],
                  m.m[2][2]);
    }
  }
}

// Every frame of both scenes, compared bit for bit; the number of frames that differ.
int CountDifferences(const LiveScene& a, const LiveScene& b) {
  // Nodes are paired by index, so `b` needs at least as many nodes as `a`, in the same order. A
  // frame at which two nodes differ counts twice.
  int differences = 0;
  for (size_t n = 0; n < a.Nodes().size(); ++n) {
    // Starts before the printed table's first tick and ends after its last, so values outside that
    // span are compared too. At 160 ticks per frame this would be 66 frames a node.
    for (TimeValue t = -1600; t <= 8800; t += a.TicksPerFrame()) {
      const Matrix3 x = LiveScene::Evaluate(*a.Nodes()[n].controller, t);
      const Matrix3 y = LiveScene::Evaluate(*b.Nodes()[n].controller, t);
      // Comparing bytes is stricter than comparing floats: 0 and -0 differ here, while NaNs with
      // the same bits match.
      if (std::memcmp(x.m, y.m, sizeof x.m) != 0) ++differences;
    }
  }
  return differences;
}

bool WriteText(const std::filesystem::path& path, const std::string& text, std::string& error) {
  return WriteOutput(path.string(), text, error);
}

int RunDemo(const DemoOptions& options) {
  NowDoing("running the demo");
  // Declared before both scenes, so it is destroyed after them.
  auto module = OpenModule(options.modulePath, "demo");
  if (!module) return 2;
  std::error_code code;
  const std::filesystem::path out(options.out);
  // With an error code this does not throw on a file system failure, and a folder that already
  // exists is no error.
  std::filesystem::create_directories(out, code);
  if (code) {
    std::fprintf(stderr, "xfhost demo: %s: cannot create the folder: %s\n", options.out.c_str(),
                 code.message().c_str());
    return 2;
  }
  std::printf("Loaded %s: %s\n", module->Path().c_str(), module->Description());
  LiveScene scene(*module);
  std::string error;
  if (!scene.Build(DemoScene(), error)) {
    std::fprintf(stderr, "xfhost demo: %s\n", error.c_str());
    return 1;
  }
  std::printf(
      "Keyed \"linear\" with \"Linear Transform\" and \"smooth\" with \"Smooth Transform\"\n"
      "through the same four keys: a 135 degree turn, a shear with a non-uniform scale,\n"
      "and a half turn.\n\n");
  PrintTable(scene);

  const std::filesystem::path json = out / "demo.json", file = out / "demo.xfs";
  std::vector<uint8_t> bytes;
  // The order matters: `bytes` must be filled before it is written, and the first step to fail
  // skips the others and leaves its message in `error`.
  if (!WriteText(json, SceneToJson(scene.Describe()), error) ||
      !SceneBytes(scene, file.string(), SaveFormat::kSceneFile, bytes, error) ||
      !WriteOutput(file.string(), bytes, error)) {
    std::fprintf(stderr, "xfhost demo: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  // Loaded from the file on disk, not from `bytes`, so the comparison covers the written file as
  // well.
  LiveScene reloaded(*module);
  if (!LoadScene(file.string(), reloaded, error)) {
    std::fprintf(stderr, "xfhost demo: %s\n", error.c_str());
    return 1;
  }
  const int differences = CountDifferences(scene, reloaded);
  std::printf("\nSaved %s and loaded it into new controllers: %s\n", file.string().c_str(),
              differences == 0 ? "every sampled value is bit-identical" : "SAMPLED VALUES DIFFER");
  if (differences != 0) return 1;

  struct Picture {
    const char* file;
    render::PictureFormat format;
    // Left empty for compare.svg, which shows both nodes.
    std::vector<std::string> nodes;
  };
  for (const Picture& picture : {Picture{"linear.png", render::PictureFormat::kPng, {"linear"}},
                                 Picture{"smooth.png", render::PictureFormat::kPng, {"smooth"}},
                                 Picture{"compare.svg", render::PictureFormat::kSvg, {}}}) {
    render::PictureSettings settings;
    settings.format = picture.format;
    settings.nodes = picture.nodes;
    render::RenderError failure;
    const std::string path = (out / picture.file).string();
    if (!render::RenderPicture(scene, settings, bytes, failure)) {
      std::fprintf(stderr, "xfhost demo: %s: %s\n", path.c_str(), failure.message.c_str());
      return 1;
    }
    if (!WriteOutput(path, bytes, error)) {
      std::fprintf(stderr, "xfhost demo: %s\n", error.c_str());
      return kWriteFailureStatus;
    }
  }
  std::printf(
      "Wrote demo.json (the scene as JSON), demo.xfs (the scene file), linear.png,\n"
      "smooth.png and compare.svg (both paths in one picture) in %s\n",
      out.string().c_str());
  return 0;
}

}  // namespace

void RegisterDemoCommand(CLI::App& app, int& status) {
  // Static because the parser keeps references to its fields and the callback reads them after
  // this function has returned.
  static DemoOptions options;
  auto* command = app.add_subcommand(
      "demo",
      "Key two nodes through the same keys with both controllers, save, reload and "
      "compare them, and draw the motion");
  command->add_option("--out", options.out, "Folder for the files the demo writes")
      ->capture_default_str();
  AddModuleOption(*command, options.modulePath);
  command->callback([&status] { status = RunCommand("demo", [] { return RunDemo(options); }); });
}
