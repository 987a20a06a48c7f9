/*
 * Loading chooses its route by content, saving by a SaveFormat. LoadScene walks a scene file from
 * disk when its header is accepted and otherwise gathers the bytes for LoadSceneBytes, which picks
 * the JSON parser or the chunk reader. Saving builds the complete bytes in memory with SceneBytes
 * before WriteOutputPath sees them, so a scene that cannot be serialised never reaches the output
 * path.
 */
#include "scene/scene_io.h"

#include <cctype>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include "host/file_load.h"
#include "host/output_path.h"
#include "host/scene_file.h"
#include "scene/scene_json.h"

namespace {

// The size is tested first, so an input of under four bytes is not indexed past its end; it goes
// to the JSON parser.
bool IsSceneFile(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 4 && bytes[0] == 'X' && bytes[1] == 'F' && bytes[2] == 'S' &&
         bytes[3] == 'C';
}

// The chunks of a scene file whose header has been read, into `scene`.
bool LoadSceneChunks(ChunkLoad& load, const std::string& path, LiveScene& scene,
                     std::string& error) {
  if (scene.Load(load, error)) return true;
  // Offset() is asked before anything else moves the stream, which still stands where loading
  // stopped.
  error = path + ": damaged scene file at offset " + std::to_string(load.Offset()) + ": " + error;
  return false;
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
  // A scene file is read as its chunks are walked, so that no copy of the whole file is held
  // beside the keys; anything else (scene JSON, another version's scene file) is read whole.
  const std::unique_ptr<FileLoad> file = FileLoad::Open(path, error);
  if (!file) return false;
  if (file->HeaderOk()) {
    if (LoadSceneChunks(*file, path, scene, error)) return true;
    // A failed read also ends the chunk walk early and would pass for damage, so its message
    // replaces the one LoadSceneChunks left.
    if (!file->ReadFailure().empty()) error = path + ": cannot read: " + file->ReadFailure();
    return false;
  }
  if (!ReadWholeFile(path, bytes, error)) return false;
  return LoadSceneBytes(std::move(bytes), path, scene, error, jobs);
}

bool LoadSceneBytes(std::vector<uint8_t> bytes, const std::string& path, LiveScene& scene,
                    std::string& error, int jobs) {
  if (!IsSceneFile(bytes)) {
    Scene parsed;
    // The view borrows from `bytes`, which must stay alive and unmoved until parsing ends.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!ParseSceneJson(text, path, parsed, error)) return false;
    if (!scene.Build(parsed, error, jobs)) {
      // Build's message lacks the path; ParseSceneJson has already put it in its own.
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
  return LoadSceneChunks(load, path, scene, error);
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
  // Checked once the whole scene is saved; on failure the caller's `bytes` stay as they were.
  if (!save.Ok()) {
    error = path + ": the scene's chunks did not nest properly; nothing was written";
    return false;
  }
  bytes = save.Bytes();
  return true;
}

std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // std::tolower is undefined for negative values, hence the cast. "out/Scene.JSON" gives ".json",
  // while a file named just ".json" has no extension and gives "".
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
  // The given format decides; the extension of `path` is not consulted here.
  return SceneBytes(scene, path, format, bytes, error) && WriteOutputPath(path, bytes, error);
}
