#include "scene/scene_io.h"

#include <cctype>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <utility>

#include "host/output_path.h"
#include "host/scene_file.h"
#include "scene/scene_json.h"

namespace {

bool IsSceneFile(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 4 && bytes[0] == 'X' && bytes[1] == 'F' && bytes[2] == 'S' &&
         bytes[3] == 'C';
}

}  // namespace

bool LoadScene(const std::string& path, LiveScene& scene, std::string& error, int jobs) {
  std::vector<uint8_t> bytes;
  if (path == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (std::cin.bad()) {
      error = std::string(kStandardInput) + ": cannot read";
      return false;
    }
    return LoadSceneBytes(std::move(bytes), kStandardInput, scene, error, jobs);
  }
  if (!ReadWholeFile(path, bytes, error)) return false;
  return LoadSceneBytes(std::move(bytes), path, scene, error, jobs);
}

bool LoadSceneBytes(std::vector<uint8_t> bytes, const std::string& path, LiveScene& scene,
                    std::string& error, int jobs) {
  if (!IsSceneFile(bytes)) {
    Scene parsed;
    if (!ParseSceneJson(std::string(bytes.begin(), bytes.end()), path, parsed, error)) return false;
    if (!scene.Build(parsed, error, jobs)) {
      error = path + ": " + error;
      return false;
    }
    return true;
  }
  MemoryLoad load(std::move(bytes));
  if (!load.HeaderOk()) {
    error = path + ": not a scene file of a version this program reads (at offset 0)";
    return false;
  }
  if (!scene.Load(load, error)) {
    error = path + ": damaged scene file at offset " + std::to_string(load.Offset()) + ": " + error;
    return false;
  }
  return true;
}

bool SaveScene(const LiveScene& scene, const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  return SceneBytes(scene, path, SaveFormat::kSceneFile, bytes, error) &&
         WriteOutputPath(path, bytes, error);
}

bool SceneBytes(const LiveScene& scene, const std::string& path, SaveFormat format,
                std::vector<uint8_t>& bytes, std::string& error) {
  if (format == SaveFormat::kJson) {
    const std::string json = SceneToJson(scene.Describe());
    bytes.assign(json.begin(), json.end());
    return true;
  }
  MemorySave save;
  scene.Save(save);
  if (!save.Ok()) {
    error = path + ": the scene's chunks did not nest properly; nothing was written";
    return false;
  }
  bytes = save.Bytes();
  return true;
}

std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

bool SaveFormatOf(const std::string& path, SaveFormat& format, std::string& error) {
  const std::string extension = LowerExtension(path);
  if (extension == ".json" || extension == ".xfs") {
    format = extension == ".json" ? SaveFormat::kJson : SaveFormat::kSceneFile;
    return true;
  }
  error = path + ": expected a file name ending in .json (scene JSON) or .xfs (scene file), got " +
          (extension.empty() ? std::string("no extension") : "\"" + extension + "\"");
  return false;
}

bool SaveSceneAs(const LiveScene& scene, const std::string& path, SaveFormat format,
                 std::string& error) {
  std::vector<uint8_t> bytes;
  return SceneBytes(scene, path, format, bytes, error) && WriteOutputPath(path, bytes, error);
}
