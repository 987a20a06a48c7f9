// Scene JSON written as text directly: the same text as the JSON library's dump with an indent
// of 2, without first building the library's value of the whole scene (many times the size of
// the keys).

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "scene/scene_json.h"

namespace {

using nlohmann::json;

// The library's pretty layout: each member and element on a line of its own, indented two
// spaces a level; an empty object or array as {} or []. Members come in the order they are
// given: alphabetical, as the library keeps them.
class PrettyJson {
 public:
  explicit PrettyJson(std::string& out) : out_(out) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Field(std::string_view name) {
    StartItem();
    out_ += json(name).dump();
    out_ += ": ";
    afterName_ = true;
  }
  // Numbers and strings as the library writes them.
  template <class Scalar>
  void Value(const Scalar& value) {
    StartItem();
    out_ += json(value).dump();
  }

 private:
  // A value or a member's name begins: on a new line unless it is the value of a member.
  void StartItem() {
    if (afterName_ || empty_.empty()) {
      afterName_ = false;
      return;
    }
    out_ += empty_.back() ? "\n" : ",\n";
    empty_.back() = false;
    out_.append(2 * empty_.size(), ' ');
  }
  void Open(char bracket) {
    StartItem();
    out_ += bracket;
    empty_.push_back(true);
  }
  void Close(char bracket) {
    const bool empty = empty_.back();
    empty_.pop_back();
    if (!empty) {
      out_ += '\n';
      out_.append(2 * empty_.size(), ' ');
    }
    out_ += bracket;
  }

  std::string& out_;
  std::vector<bool> empty_;  // of each open object or array, whether it has no item yet
  bool afterName_ = false;
};

void WriteKey(PrettyJson& out, const SceneKey& key) {
  out.BeginObject();
  out.Field("matrix");
  out.BeginArray();
  for (int r = 0; r < 4; ++r) {
    out.BeginArray();
    for (int c = 0; c < 3; ++c)
      out.Value(std::strtod(FloatText(key.value.m[r][c]).c_str(), nullptr));
    out.EndArray();
  }
  out.EndArray();
  if (key.selected) {
    out.Field("selected");
    out.Value(true);
  }
  out.Field("time");
  out.Value(key.time);
  out.EndObject();
}

void WriteNode(PrettyJson& out, const SceneNode& node) {
  out.BeginObject();
  out.Field("controller");
  out.Value(node.controller);
  out.Field("keys");
  out.BeginArray();
  for (const SceneKey& key : node.keys) WriteKey(out, key);
  out.EndArray();
  out.Field("name");
  out.Value(node.name);
  out.Field("out_of_range");
  out.BeginObject();
  const char* after = OutOfRangeName(node.ortAfter);
  const char* before = OutOfRangeName(node.ortBefore);
  out.Field("after");
  out.Value(after ? after : "constant");
  out.Field("before");
  out.Value(before ? before : "constant");
  out.EndObject();
  out.EndObject();
}

}  // namespace

std::string FloatText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string SceneToJson(const Scene& scene) {
  std::string text;
  PrettyJson out(text);
  out.BeginObject();
  out.Field("nodes");
  out.BeginArray();
  for (const SceneNode& node : scene.nodes) WriteNode(out, node);
  out.EndArray();
  out.Field("ticks_per_frame");
  out.Value(scene.ticksPerFrame);
  out.EndObject();
  text += '\n';
  return text;
}
