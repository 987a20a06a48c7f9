#include "tools/xfhost/eval_format.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "scene/scene_json.h"

namespace {

// RFC 4180: a field with a separator, a quote or a line break is quoted, quotes doubled.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// JSON has no NaN or infinity: such an element is written as null.
std::string JsonNumber(float value) {
  return std::isfinite(value) ? FloatText(value) : "null";
}

const char* TimeField(const EvalShape& shape) {
  return shape.frames ? "frame" : "time";
}

void AppendJsonMatrix(const Matrix3& m, std::string& out) {
  out += "\"matrix\": [";
  for (int r = 0; r < 4; ++r) {
    out += r ? ", [" : "[";
    for (int c = 0; c < 3; ++c) out += (c ? ", " : "") + JsonNumber(m.m[r][c]);
    out += "]";
  }
  out += "]}";
}

// NumPy's format 1.0: the magic, the version, the header's length, then a Python literal
// padded with spaces to a multiple of 64 bytes with the magic, ending in a line break.
std::string NpyHeader(const EvalShape& shape) {
  const char* order = std::endian::native == std::endian::little ? "<f4" : ">f4";
  std::string literal = std::string("{'descr': '") + order +
                        "', 'fortran_order': False, 'shape': (" + std::to_string(shape.nodes) +
                        ", " + std::to_string(shape.times) + ", 4, 3), }";
  constexpr size_t kLead = 10, kAlign = 64;
  literal.append(kAlign - (kLead + literal.size() + 1) % kAlign, ' ');
  literal += '\n';
  const size_t length = literal.size();
  std::string header = "\x93NUMPY";
  header += char(1);
  header += char(0);
  header += char(length & 0xff);
  header += char(length >> 8);
  return header + literal;
}

}  // namespace

EvalNodeName::EvalNodeName(const std::string& name, const EvalShape& shape) {
  switch (shape.format) {
    case EvalFormat::kJson:
      prefix = "  {\"node\": " + nlohmann::json(name).dump() + ", \"" + TimeField(shape) + "\": ";
      break;
    case EvalFormat::kCsv:
      prefix = CsvField(name) + ",";
      break;
    case EvalFormat::kText:  // the name only where several nodes are written
      if (shape.nodes > 1) prefix = name + " ";
      break;
    case EvalFormat::kNpy:
      break;
  }
}

std::string EvalHeader(const EvalShape& shape) {
  switch (shape.format) {
    case EvalFormat::kCsv: {
      std::string header = shape.frames ? "node,frame" : "node,time";
      for (int k = 0; k < 12; ++k) header += ",m" + std::to_string(k / 3) + std::to_string(k % 3);
      return header + "\n";
    }
    case EvalFormat::kJson:
      return "[\n";
    case EvalFormat::kNpy:
      return NpyHeader(shape);
    case EvalFormat::kText:
      break;
  }
  return "";
}

void AppendEvalValue(const EvalShape& shape, const EvalNodeName& name, uint64_t index, int64_t time,
                     const Matrix3& m, std::string& out) {
  if (shape.format == EvalFormat::kNpy) {
    out.append(reinterpret_cast<const char*>(&m.m[0][0]), 12 * sizeof(float));
    return;
  }
  if (shape.format == EvalFormat::kJson && index > 0) out += ",\n";
  out += name.prefix;
  out += std::to_string(time);
  if (shape.format == EvalFormat::kJson) {
    out += ", ";
    AppendJsonMatrix(m, out);
    return;
  }
  const char separator = shape.format == EvalFormat::kCsv ? ',' : ' ';
  for (int k = 0; k < 12; ++k) {
    out += separator;
    out += FloatText(m.m[k / 3][k % 3]);
  }
  out += '\n';
}

std::string EvalFooter(const EvalShape& shape) {
  if (shape.format != EvalFormat::kJson) return "";
  return shape.nodes * shape.times > 0 ? "\n]\n" : "]\n";
}
