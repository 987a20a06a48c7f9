#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "gltf/export_scene.h"

// The export settings `export` and `view` take alike from their options, so that a page holds
// the very glb `export` writes for the same scene and options. The animation is named after
// the scene file.
inline gltf_export::ExportSettings CommonExportSettings(const std::string& scene,
                                                        const std::vector<std::string>& nodes,
                                                        const std::string& up, bool shiftToZero,
                                                        bool flat, int jobs) {
  gltf_export::ExportSettings settings;
  settings.nodes = nodes;
  settings.shiftToZero = shiftToZero;
  settings.flat = flat;
  settings.up = up == "y" ? gltf_export::UpAxis::kY : gltf_export::UpAxis::kZ;
  settings.jobs = jobs;
  settings.animation = scene == "-" ? "scene" : std::filesystem::path(scene).stem().string();
  return settings;
}
