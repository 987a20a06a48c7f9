#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/live_scene.h"

// What messages call a scene read from standard input.
constexpr const char* kStandardInput = "standard input";

// Reads a scene JSON file or a scene file (told apart by their first bytes) into live
// controllers; "-" reads standard input. False with `error` naming the file and what is wrong (the
// JSON path, or the byte offset of a damaged scene file). The nodes of scene JSON are keyed on
// `jobs` threads (0: one per core).
bool LoadScene(const std::string& path, LiveScene& scene, std::string& error, int jobs = 1);
// The same for the bytes of a file already read; `path` only names it in `error`.
bool LoadSceneBytes(std::vector<uint8_t> bytes, const std::string& path, LiveScene& scene,
                    std::string& error, int jobs = 1);

// Writes the scene file through WriteOutputPath; false with `error` set on failure.
bool SaveScene(const LiveScene& scene, const std::string& path, std::string& error);

// The lower-case extension of a path's file name, with its dot (".json"), or "" without one.
std::string LowerExtension(const std::string& path);

enum class SaveFormat { kJson, kSceneFile };
// The format a path's extension asks for, case-insensitively: .json the scene JSON that `load`
// prints, .xfs the scene file. False with `error` naming the path and both for any other.
bool SaveFormatOf(const std::string& path, SaveFormat& format, std::string& error);
// The bytes of the scene in `format`; false with `error` naming `path` when they cannot be made.
bool SceneBytes(const LiveScene& scene, const std::string& path, SaveFormat format,
                std::vector<uint8_t>& bytes, std::string& error);
// Writes the scene in `format` through WriteOutputPath.
bool SaveSceneAs(const LiveScene& scene, const std::string& path, SaveFormat format,
                 std::string& error);
