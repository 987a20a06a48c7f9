/*
 * Parses JSON text and checks it value by value while building a Scene. ParseStrictJson yields the
 * value tree and the paths of integers written -0; SceneValue, NodeValue, KeyValue and MatrixValue
 * then descend through it, each extending the path string handed down. That string serves both
 * error messages and the lookups in the -0 set, so its spelling must match the strict reader's
 * exactly. Any mismatch throws, and ParseSceneJson turns the exception into false and a message,
 * assigning the caller's scene only once the whole tree has passed.
 */
#include "scene/scene_json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "scene/strict_json.h"

namespace {

using nlohmann::json;
// The paths of the matrix elements written -0, which the parsed value reads as the integer 0.
using NegativeZeros = std::set<std::string>;

// A failure at one JSON path; caught once at the top of the parse.
struct BadValue : std::runtime_error {
  // what() is already the full "PATH: problem" text, so the catch adds only the file name.
  BadValue(const std::string& path, const std::string& what)
      : std::runtime_error(path + ": " + what) {}
};

// Numbers are quoted with their value, other types only named, so a long string or array cannot
// swamp the message. The default case serves signed and unsigned integers.
std::string Describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    case json::value_t::number_float:
      return "the number " + value.dump();
    default:
      return "the integer " + value.dump();
  }
}

// Callers use the value straight after their check, relying on this never returning.
[[noreturn]] void Expected(const std::string& path, const std::string& what, const json& got) {
  throw BadValue(path, "expected " + what + ", got " + Describe(got));
}

// Reports a misspelt optional field, such as "Selected", instead of silently ignoring it. An empty
// path means the top level, where the name stands without a leading dot.
void OnlyFields(const json& object, const std::string& path, std::set<std::string> allowed) {
  for (const auto& [name, value] : object.items())
    if (!allowed.count(name))
      throw BadValue(path.empty() ? name : path + "." + name, "unknown field");
}

// The reference points into the parsed tree and is valid only while that tree lives. `object` must
// already be known to be an object.
const json& Field(const json& object, const std::string& path, const char* name) {
  auto it = object.find(name);
  if (it == object.end()) throw BadValue(path.empty() ? name : path + "." + name, "missing field");
  return *it;
}

// Both bounds are inclusive, and `high` must not be negative because it is cast to unsigned below.
// A number written 10.0 is a float to the library and is refused.
int64_t Integer(const json& value, const std::string& path, int64_t low, int64_t high) {
  const std::string range =
      "an integer from " + std::to_string(low) + " to " + std::to_string(high);
  if (!value.is_number_integer()) Expected(path, range, value);
  // Tested before the signed conversion, which would wrap: 18446744073709551615 would become -1
  // and could pass a range that includes negatives.
  if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(high))
    Expected(path, range, value);
  const int64_t n = value.get<int64_t>();
  if (n < low || n > high) Expected(path, range, value);
  return n;
}

std::string String(const json& value, const std::string& path) {
  if (!value.is_string()) Expected(path, "a string", value);
  return value.get<std::string>();
}

// Half a unit in the last place above the largest float: every double below it in magnitude
// rounds to a finite float, so the largest float's shortest text (3.4028235e+38) reads back.
const double kFloatRoundingLimit = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);

float Element(const json& value, const std::string& path, const NegativeZeros& negativeZeros) {
  const char* what = "a finite number within the range of a float";
  if (!value.is_number()) Expected(path, what, value);
  const double d = value.get<double>();
  // The limit itself is refused too: it lies halfway to the next power of two and would round to
  // infinity.
  if (!std::isfinite(d) || std::fabs(d) >= kFloatRoundingLimit) Expected(path, what, value);
  // Only integers need the lookup: -0.0 is parsed as a double and keeps its sign through the cast.
  if (value.is_number_integer() && negativeZeros.count(path)) return -0.0f;
  return static_cast<float>(d);
}

// "3 rows of 3", "4 rows of 3, 3, 2 and 3 numbers", "an array of 2 items, not all rows".
std::string ShapeText(const json& matrix) {
  std::vector<size_t> lengths;
  for (const json& row : matrix) {
    if (!row.is_array())
      return "an array of " + std::to_string(matrix.size()) + " items, not all rows";
    lengths.push_back(row.size());
  }
  const std::string rows =
      std::to_string(lengths.size()) + (lengths.size() == 1 ? " row" : " rows");
  // Must come before the all_of below, which is true for an empty list and would lead to reading
  // lengths[0].
  if (lengths.empty()) return "an empty array";
  if (std::all_of(lengths.begin(), lengths.end(), [&](size_t n) { return n == lengths[0]; }))
    return rows + " of " + std::to_string(lengths[0]);
  std::string each;
  for (size_t i = 0; i < lengths.size(); ++i)
    each += (i == 0 ? "" : i + 1 == lengths.size() ? " and " : ", ") + std::to_string(lengths[i]);
  return rows + " of " + each + " numbers";
}

// A 4x4 matrix's last column must be 0, 0, 0, 1, as a float reads it.
void CheckLastColumn(const json& value, const std::string& path,
                     const NegativeZeros& negativeZeros) {
  const float expected[4] = {0, 0, 0, 1};
  for (int r = 0; r < 4; ++r) {
    const std::string at = path + "[" + std::to_string(r) + "][3]";
    // Comparing as floats lets -0 pass for 0, and 1.00000001 pass for 1 because it rounds to 1.0f.
    if (Element(value[r][3], at, negativeZeros) != expected[r])
      Expected(at, std::string(r < 3 ? "0" : "1") + " (a 4x4 matrix's last column is 0, 0, 0, 1)",
               value[r][3]);
  }
}

Matrix3 MatrixValue(const json& value, const std::string& path,
                    const NegativeZeros& negativeZeros) {
  const char* shape = "4 rows of 3 numbers (or of 4, with a last column of 0, 0, 0, 1)";
  if (!value.is_array()) Expected(path, shape, value);
  const bool rows4x3 = value.size() == 4 && std::all_of(value.begin(), value.end(), [](auto& row) {
                         return row.is_array() && row.size() == 3;
                       });
  const bool rows4x4 = value.size() == 4 && std::all_of(value.begin(), value.end(), [](auto& row) {
                         return row.is_array() && row.size() == 4;
                       });
  // Settles the shape before any element is indexed. A mix of rows of 3 and rows of 4 fits neither
  // form and is refused.
  if (!rows4x3 && !rows4x4)
    throw BadValue(path, std::string("expected ") + shape + ", got " + ShapeText(value));
  // The fourth column is checked and then dropped, since only three columns are copied into the
  // Matrix3.
  if (rows4x4) CheckLastColumn(value, path, negativeZeros);
  Matrix3 m;
  for (int r = 0; r < 4; ++r) {
    const std::string rowPath = path + "[" + std::to_string(r) + "]";
    for (int c = 0; c < 3; ++c)
      m.m[r][c] = Element(value[r][c], rowPath + "[" + std::to_string(c) + "]", negativeZeros);
  }
  return m;
}

// A time or frame written -0 is the integer 0, as integers have no signed zero.
SceneKey KeyValue(const json& value, const std::string& path, int ticksPerFrame,
                  const NegativeZeros& negativeZeros) {
  if (!value.is_object()) Expected(path, "a key object", value);
  OnlyFields(value, path, {"time", "frame", "matrix", "selected"});
  const bool hasTime = value.contains("time"), hasFrame = value.contains("frame");
  // Equal flags mean that both fields are given or neither is.
  if (hasTime == hasFrame) throw BadValue(path, "expected exactly one of \"time\" and \"frame\"");
  SceneKey key;
  const int64_t limit = std::numeric_limits<TimeValue>::max();
  // Frame bounds are divided by the ticks per frame, truncating toward zero, so the product still
  // fits a TimeValue. With 160 ticks and a 32-bit TimeValue the last frame is 2147483647 / 160 =
  // 13421772, which gives time 2147483520. SceneValue keeps ticksPerFrame at 1 or more, so the
  // division is never by zero.
  if (hasTime)
    key.time = TimeValue(Integer(value["time"], path + ".time", -limit - 1, limit));
  else
    key.time = TimeValue(Integer(value["frame"], path + ".frame", (-limit - 1) / ticksPerFrame,
                                 limit / ticksPerFrame) *
                         ticksPerFrame);
  key.value = MatrixValue(Field(value, path, "matrix"), path + ".matrix", negativeZeros);
  if (value.contains("selected")) {
    const json& selected = value["selected"];
    if (!selected.is_boolean()) Expected(path + ".selected", "true or false", selected);
    key.selected = selected.get<bool>();
  }
  return key;
}

int OutOfRange(const json& object, const std::string& path, const char* side) {
  // A missing side gets 1, the same default SceneNode has, so giving only "before" or only "after"
  // is allowed.
  if (!object.contains(side)) return 1;
  const std::string sidePath = path + "." + side;
  const std::string name = String(object[side], sidePath);
  const int type = OutOfRangeType(name);
  if (type == 0)
    throw BadValue(sidePath,
                   "expected one of constant, cycle, loop, ping-pong, linear, "
                   "identity, relative-repeat, got \"" +
                       name + "\"");
  return type;
}

SceneNode NodeValue(const json& value, const std::string& path, int ticksPerFrame,
                    const NegativeZeros& negativeZeros) {
  if (!value.is_object()) Expected(path, "a node object", value);
  OnlyFields(value, path, {"name", "controller", "out_of_range", "keys"});
  SceneNode node;
  node.name = String(Field(value, path, "name"), path + ".name");
  // npos covers both the empty name and the all-blank one. dump() quotes the name and escapes tabs
  // and newlines so that they show in the message.
  if (node.name.find_first_not_of(" \t\n\r\v\f") == std::string::npos)
    throw BadValue(path + ".name", "expected a name that is not empty or only white space, got " +
                                       nlohmann::json(node.name).dump());
  // Any string passes here; whether such a controller class exists is not checked during parsing.
  node.controller = String(Field(value, path, "controller"), path + ".controller");
  if (value.contains("out_of_range")) {
    const json& ort = value["out_of_range"];
    const std::string ortPath = path + ".out_of_range";
    if (!ort.is_object()) Expected(ortPath, "an object with \"before\" and \"after\"", ort);
    OnlyFields(ort, ortPath, {"before", "after"});
    node.ortBefore = OutOfRange(ort, ortPath, "before");
    node.ortAfter = OutOfRange(ort, ortPath, "after");
  }
  const json& keys = Field(value, path, "keys");
  if (!keys.is_array()) Expected(path + ".keys", "an array of keys", keys);
  std::unordered_set<TimeValue> times;
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string keyPath = path + ".keys[" + std::to_string(i) + "]";
    SceneKey key = KeyValue(keys[i], keyPath, ticksPerFrame, negativeZeros);
    // Duplicates are compared in ticks, after frames are converted: at 160 ticks per frame, frame
    // 2 and time 320 collide. Keys stay in the order written and are not sorted.
    if (!times.insert(key.time).second)
      throw BadValue(keyPath, "a second key at time " + std::to_string(key.time));
    node.keys.push_back(key);
  }
  return node;
}

Scene SceneValue(const json& root, const NegativeZeros& negativeZeros) {
  if (!root.is_object()) Expected("(top level)", "an object", root);
  OnlyFields(root, "", {"ticks_per_frame", "nodes"});
  Scene scene;
  // Read before the nodes, wherever it stands in the text, because their frame numbers are
  // converted with it.
  if (root.contains("ticks_per_frame"))
    scene.ticksPerFrame = int(Integer(root["ticks_per_frame"], "ticks_per_frame", 1, 4800 * 3600));
  const json& nodes = Field(root, "", "nodes");
  if (!nodes.is_array()) Expected("nodes", "an array of nodes", nodes);
  std::unordered_set<std::string> names;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const std::string path = "nodes[" + std::to_string(i) + "]";
    SceneNode node = NodeValue(nodes[i], path, scene.ticksPerFrame, negativeZeros);
    // The set takes a copy of the name, so the node is still whole when it is moved into the scene
    // below. Names are compared exactly: "Box" and "box" are two nodes.
    if (!names.insert(node.name).second)
      throw BadValue(path + ".name", "a second node named \"" + node.name + "\"");
    scene.nodes.push_back(std::move(node));
  }
  return scene;
}

// "line 3, column 14" of the byte at 1-based position `byte`, as editors count them.
std::string LineAndColumn(std::string_view text, size_t byte) {
  const size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
  size_t line = 1, column = 1;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {  // a character's first byte
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

bool ParseSceneJson(std::string_view text, const std::string& fileName, Scene& scene,
                    std::string& error) {
  try {
    const StrictJson read = ParseStrictJson(text);
    scene = SceneValue(read.value, read.negativeZeros);
    return true;
  } catch (const FieldGivenTwice& e) {
    // The text already holds the path and "given twice", so only the file name is added.
    error = fileName + ": " + e.what();
  } catch (const json::parse_error& e) {
    // Cuts the library's text up to its first colon, dropping its tag and its own position, which
    // LineAndColumn has replaced.
    error = fileName + ": not valid JSON at " + LineAndColumn(text, e.byte) + ": " +
            std::string(e.what()).substr(std::string(e.what()).find(':') + 2);
  } catch (const BadValue& e) {
    error = fileName + ": " + e.what();
  } catch (const json::exception& e) {  // e.g. a number beyond the range of a double
    // This handler must follow the parse_error one, whose base class it catches. The library's
    // messages open with a bracketed tag, and the cut keeps what comes after it.
    const std::string what = e.what();
    error = fileName + ": not a readable scene: " + what.substr(what.find(']') + 2);
  }
  return false;
}
