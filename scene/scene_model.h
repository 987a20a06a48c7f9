#pragma once

#include <string>
#include <vector>

#include "hostapi/matrix3.h"
#include "hostapi/time_value.h"

// A scene as a person writes it: nodes, each with a controller class, out-of-range types and
// keys. The host builds live controllers from it and reads it back from them.
struct SceneKey {
  TimeValue time = 0;
  Matrix3 value;
  bool selected = false;
};

struct SceneNode {
  std::string name;
  std::string controller;  // a class display name
  int ortBefore = 1;
  int ortAfter = 1;
  std::vector<SceneKey> keys;
};

struct Scene {
  int ticksPerFrame = 160;
  std::vector<SceneNode> nodes;
};

// Names of the out-of-range types 1 to 7; null for any other type.
const char* OutOfRangeName(int type);
// The type of a name, or 0 when there is no such name.
int OutOfRangeType(const std::string& name);
