#pragma once

// Scenes written as a person would write them, for the program to read.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The 12 numbers of a transform: rows 0-2 of the linear part, then the translation.
using Matrix = std::array<float, 12>;

struct TestKey {
  int64_t time = 0;
  Matrix matrix{};
  bool selected = false;
};

struct TestNode {
  std::string name;
  std::string controller;
  std::string before = "constant";
  std::string after = "constant";
  std::vector<TestKey> keys;
};

// Every float is written so that it reads back as exactly that float.
nlohmann::json SceneJson(const std::vector<TestNode>& nodes, int ticksPerFrame = 160);

Matrix Identity();
Matrix Translation(float x, float y, float z);
