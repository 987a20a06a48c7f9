#pragma once

#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

// JSON text read as scene JSON takes it. The parsed value alone would hide two things: a field
// given twice in one object (the last would win), and the sign of an integer written -0.
struct StrictJson {
  nlohmann::json value;
  // The JSON paths (nodes[0].keys[2].matrix[1][2]) of the integers written -0.
  std::set<std::string> negativeZeros;
};

// A field given a second time in one object; what() is "PATH: given twice".
struct FieldGivenTwice : std::runtime_error {
  explicit FieldGivenTwice(const std::string& path) : std::runtime_error(path + ": given twice") {}
};

// Throws nlohmann::json::parse_error for text that is not JSON and FieldGivenTwice for a field
// given twice.
StrictJson ParseStrictJson(std::string_view text);
