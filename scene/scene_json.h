#pragma once

#include <string>
#include <string_view>

#include "scene/scene_model.h"

// Reads a scene from JSON text. On bad input returns false with `error` naming `fileName`,
// the JSON path of the offending value (nodes[0].keys[2].matrix[1][2]) and what was expected.
// A field given twice is refused; a matrix element written -0 is the float -0.
bool ParseSceneJson(std::string_view text, const std::string& fileName, Scene& scene,
                    std::string& error);

// The scene as JSON text; every number is the shortest decimal that reads back to its float.
std::string SceneToJson(const Scene& scene);

// The shortest decimal text that reads back to the same float.
std::string FloatText(float value);
