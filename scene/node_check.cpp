/*
 * Decides whether a node's name and controller class are acceptable in a live scene. Names are
 * tested for encoding, then blankness, then uniqueness through the scene's own lookup; classes are
 * found by walking the module's descriptors, by display name or by id. The scene is not changed
 * here: a refusal fills error and returns false or null, and a success leaves error untouched.
 */
#include "scene/node_check.h"

#include <cstdint>
#include <cstdio>

namespace {

bool IsUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xe  ? 3
                       : (lead >> 3) == 0x1e ? 4
                                             : 0;
    // Checked before the continuation bytes are read, so text cut off inside a sequence, such as a
    // lone 0xc3, is refused without reading past the end.
    if (length == 0 || i + length > text.size()) return false;
    // Keeps the lead byte's payload bits: for length 3 the mask is 0x3f >> 2 = 0x0f, so 0xe2 gives
    // 2.
    uint32_t code = length == 1 ? lead : lead & (0x3f >> (length - 1));
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = (code << 6) | (next & 0x3f);
    }
    // The least code each length may hold, indexed by length: 0xc0 0x80 decodes to 0, below 0x80,
    // and is refused as overlong.
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
      return false;
    i += length;
  }
  return true;
}

// Names that show as nothing in a list of nodes.
bool IsBlankName(const std::string& name) {
  return name.find_first_not_of(" \t\n\r\v\f") == std::string::npos;
}

// The name in quotes, with control characters other than tab escaped so that a message that
// shows it stays one line.
std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  for (const char c : name) {
    // Unsigned, so that the bytes of UTF-8 sequences, 0x80 and up, pass as text and are not taken
    // for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 0x20 && byte != 0x7f) || c == '\t') {
      quoted += c;
    } else if (c == '\n' || c == '\r') {
      quoted += c == '\n' ? "\\n" : "\\r";
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    }
  }
  return quoted + "\"";
}

std::string Hex(uint32_t word) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", word);
  return text;
}

}  // namespace

bool NodeCheck::NameOk(const std::string& name, std::string& error) const {
  if (!IsUtf8(name)) {
    error = "name: expected UTF-8 text, got bytes that are not";
    return false;
  }
  if (IsBlankName(name)) {
    error = "name: expected a name that is not empty or only white space, got " + Quoted(name);
    return false;
  }
  size_t taken = 0;
  if (!scene_.FindNode(name, taken)) return true;
  error = "name: a second node named " + Quoted(name);
  return false;
}

ClassDesc* NodeCheck::ClassNamed(const std::string& name, std::string& error) const {
  for (int i = 0; i < module_.NumberClasses(); ++i) {
    ClassDesc* desc = module_.ClassDescAt(i);
    if (desc && desc->SuperClassID() == CTRL_MATRIX3_CLASS_ID && name == desc->ClassName())
      return desc;
  }
  error = NoSuchClass("\"" + name + "\"");
  return nullptr;
}

ClassDesc* NodeCheck::ClassWithId(const std::optional<Class_ID>& id, std::string& error) const {
  // Without an id the loop never runs, so *id is read only when there is one.
  for (int i = 0; id && i < module_.NumberClasses(); ++i) {
    ClassDesc* desc = module_.ClassDescAt(i);
    if (desc && desc->SuperClassID() == CTRL_MATRIX3_CLASS_ID && desc->ClassID() == *id)
      return desc;
  }
  error = NoSuchClass(id ? "the class id (" + Hex(id->PartA()) + ", " + Hex(id->PartB()) + ")"
                         : "no class id before the controller");
  return nullptr;
}

std::string NodeCheck::NoSuchClass(const std::string& got) const {
  std::string error = "controller: expected a class of the module (";
  for (int k = 0; k < module_.NumberClasses(); ++k)
    if (ClassDesc* d = module_.ClassDescAt(k))
      error += std::string(k ? ", \"" : "\"") + d->ClassName() + "\"";
  return error + "), got " + got;
}
