#include "scene/live_scene.h"

#include <cstring>
#include <utility>

#include "hostapi/animate.h"
#include "hostapi/transform_change.h"

namespace {

// Chunks of the host's own around each controller's data.
enum SceneChunk : uint16_t {
  kSceneInfoChunk = 0x0100,   // ticks per frame
  kNodeChunk = 0x0200,        // container of one node
  kNodeNameChunk = 0x0201,    // UTF-8 bytes
  kNodeClassChunk = 0x0202,   // class id (two words) and superclass id
  kNodeRangeChunk = 0x0203,   // out-of-range types before and after
  kControllerChunk = 0x0204,  // container of the controller's own chunks
  kSceneEndChunk = 0x01ff,    // empty, last: a file cut between whole chunks lacks it
};

void PutWord(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(v >> (8 * i));
}

uint32_t GetWord(const uint8_t* in) {
  return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

void WriteChunk(ISave& stream, uint16_t id, const void* bytes, size_t count) {
  uint32_t written = 0;
  stream.BeginChunk(id);
  stream.Write(bytes, uint32_t(count), &written);
  stream.EndChunk();
}

void WriteWords(ISave& stream, uint16_t id, std::initializer_list<uint32_t> words) {
  uint8_t bytes[16];
  size_t n = 0;
  for (uint32_t w : words) PutWord(bytes + 4 * n++, w);
  WriteChunk(stream, id, bytes, 4 * n);
}

// Reads the whole of the open chunk as `count` words.
bool ReadWords(ILoad& stream, uint32_t* words, int count) {
  uint8_t bytes[16];
  uint32_t read = 0;
  if (stream.Read(bytes, uint32_t(4 * count), &read) != IO_OK) return false;
  for (int i = 0; i < count; ++i) words[i] = GetWord(bytes + 4 * i);
  return true;
}

// Names are written out as JSON, which holds UTF-8 text only.
bool IsUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xe  ? 3
                       : (lead >> 3) == 0x1e ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    uint32_t code = length == 1 ? lead : lead & (0x3f >> (length - 1));
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      code = (code << 6) | (next & 0x3f);
    }
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
      return false;
    i += length;
  }
  return true;
}

// The host gives keys to a controller as a person would: a key made at the time, then its
// value set there in animate mode.
void KeyController(Control& c, const SceneNode& node) {
  for (const SceneKey& key : node.keys) LiveScene::SetKey(c, key.time, key.value);
  TrackHitTab selected;
  for (const SceneKey& key : node.keys) {
    if (!key.selected) continue;
    const HitRecord hit{c.KeyIndexAt(key.time), 0};
    selected.Append(1, &hit);
  }
  c.SelectKeysFromHits(selected, 0x4 | 0x1);  // deselect all, then select the hits
  c.SetORT(node.ortBefore, ORT_BEFORE);
  c.SetORT(node.ortAfter, ORT_AFTER);
}

// Names that show as nothing in a list of nodes.
bool IsBlankName(const std::string& name) {
  return name.find_first_not_of(" \t\n\r\v\f") == std::string::npos;
}

}  // namespace

ClassDesc* LiveScene::FindClass(const std::string& name) const {
  for (int i = 0; i < module_.NumberClasses(); ++i) {
    ClassDesc* desc = module_.ClassDescAt(i);
    if (desc && desc->SuperClassID() == CTRL_MATRIX3_CLASS_ID && name == desc->ClassName())
      return desc;
  }
  return nullptr;
}

ClassDesc* LiveScene::FindClass(const Class_ID& id) const {
  for (int i = 0; i < module_.NumberClasses(); ++i) {
    ClassDesc* desc = module_.ClassDescAt(i);
    if (desc && desc->SuperClassID() == CTRL_MATRIX3_CLASS_ID && desc->ClassID() == id) return desc;
  }
  return nullptr;
}

Control* LiveScene::AddNode(const std::string& name, const std::string& className,
                            std::string& error) {
  if (IsBlankName(name)) {
    error = "name: expected a name that is not empty or only white space, got \"" + name + "\"";
    return nullptr;
  }
  for (const Node& node : nodes_) {
    if (node.name != name) continue;
    error = "name: a second node named \"" + name + "\"";
    return nullptr;
  }
  ClassDesc* desc = FindClass(className);
  if (!desc) {
    error = "controller: expected a class of the module (";
    for (int k = 0; k < module_.NumberClasses(); ++k)
      if (ClassDesc* d = module_.ClassDescAt(k))
        error += std::string(k ? ", \"" : "\"") + d->ClassName() + "\"";
    error += "), got \"" + className + "\"";
    return nullptr;
  }
  OwnedControl controller = CreateController(*desc, 0);
  if (!controller) {
    error = "controller: the module could not create a controller";
    return nullptr;
  }
  nodes_.push_back({name, std::move(controller)});
  return nodes_.back().controller.get();
}

bool LiveScene::RemoveNode(const std::string& name) {
  for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
    if (it->name != name) continue;
    nodes_.erase(it);
    return true;
  }
  return false;
}

void LiveScene::SetTicksPerFrame(int ticks) {
  if (ticks <= 0) return;
  ticksPerFrame_ = ticks;
  ::SetTicksPerFrame(ticks);
}

bool LiveScene::Build(const Scene& scene, std::string& error) {
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    const SceneNode& node = scene.nodes[i];
    if (!AddNode(node.name, node.controller, error)) {
      error = "nodes[" + std::to_string(i) + "]." + error;
      return false;
    }
  }
  SetTicksPerFrame(scene.ticksPerFrame);
  const size_t first = nodes_.size() - scene.nodes.size();
  for (size_t i = 0; i < scene.nodes.size(); ++i)
    KeyController(*nodes_[first + i].controller, scene.nodes[i]);
  return true;
}

Matrix3 LiveScene::Evaluate(Control& controller, TimeValue t) {
  Matrix3 value(1);
  Interval valid = FOREVER;
  controller.EvaluateAt(t, &value, valid, CTRL_ABSOLUTE);
  return value;
}

Interval LiveScene::KeyRange(Control& controller) {
  return controller.GetTimeRange(0);
}

bool LiveScene::FramesWithin(const Interval& keys, int ticksPerFrame, int64_t& first,
                             int64_t& last) {
  if (keys.Empty()) return false;
  const int64_t start = keys.Start(), end = keys.End(), tpf = ticksPerFrame;
  first = start >= 0 ? (start + tpf - 1) / tpf : -((-start) / tpf);
  last = end >= 0 ? end / tpf : -((-end + tpf - 1) / tpf);
  return first <= last;
}

void LiveScene::SetKey(Control& controller, TimeValue t, const Matrix3& value) {
  // The key is made first: setting a value on a controller without keys would also key the
  // old value at time 0. An out-of-range type would carry a t beyond the keys into the key
  // range and key other times, so the key is set with both types constant.
  const int before = controller.GetORT(ORT_BEFORE);
  const int after = controller.GetORT(ORT_AFTER);
  controller.SetORT(ORT_CONSTANT, ORT_BEFORE);
  controller.SetORT(ORT_CONSTANT, ORT_AFTER);
  SuspendAnimate();
  AnimateOn();
  controller.AddKeyAtTime(t, 0);
  // In a set packet: a bare matrix whose first element has the bits of the set command would
  // be read as a packet, far beyond the matrix.
  TransformChangePacket assigned;
  assigned.command = XFORM_SET;
  assigned.axisFrame = value;
  controller.AssignValueAt(t, &assigned, 1, CTRL_ABSOLUTE);
  ResumeAnimate();
  controller.SetORT(before, ORT_BEFORE);
  controller.SetORT(after, ORT_AFTER);
}

Scene LiveScene::Describe() const {
  Scene scene;
  scene.ticksPerFrame = ticksPerFrame_;
  for (const Node& node : nodes_) {
    Control& c = *node.controller;
    SceneNode out;
    out.name = node.name;
    CStr name;
    c.ClassDisplayName(name);
    out.controller = name.data();
    out.ortBefore = c.GetORT(ORT_BEFORE);
    out.ortAfter = c.GetORT(ORT_AFTER);
    for (int k = 0; k < c.KeyCount(); ++k) {
      SceneKey key;
      key.time = c.KeyTimeAt(k);
      // At its own time a key is inside the key range, so the value is the key's.
      key.value = Evaluate(c, key.time);
      key.selected = c.IsKeySelectedAt(k) != 0;
      out.keys.push_back(key);
    }
    scene.nodes.push_back(out);
  }
  return scene;
}

void LiveScene::Save(ISave& stream) const {
  WriteWords(stream, kSceneInfoChunk, {uint32_t(ticksPerFrame_)});
  for (const Node& node : nodes_) {
    Control& c = *node.controller;
    stream.BeginChunk(kNodeChunk);
    WriteChunk(stream, kNodeNameChunk, node.name.data(), node.name.size());
    const Class_ID id = c.ClassID();
    WriteWords(stream, kNodeClassChunk, {id.PartA(), id.PartB(), c.SuperClassID()});
    WriteWords(stream, kNodeRangeChunk,
               {uint32_t(c.GetORT(ORT_BEFORE)), uint32_t(c.GetORT(ORT_AFTER))});
    stream.BeginChunk(kControllerChunk);
    c.Save(&stream);
    stream.EndChunk();
    stream.EndChunk();
  }
  stream.BeginChunk(kSceneEndChunk);
  stream.EndChunk();
}

bool LiveScene::Load(ILoad& stream, std::string& error) {
  IOResult opened;
  bool ended = false;
  while (!ended && (opened = stream.OpenChunk()) == IO_OK) {
    const uint16_t id = stream.CurChunkID();
    ended = id == kSceneEndChunk;
    if (id == kSceneInfoChunk) {
      uint32_t ticks = 0;
      if (!ReadWords(stream, &ticks, 1) || ticks == 0 || ticks > 0x7fffffff) {
        error = "the scene information chunk is damaged";
        return false;
      }
      ticksPerFrame_ = int(ticks);
    } else if (id == kNodeChunk && !LoadNode(stream, error)) {
      return false;
    }
    stream.CloseChunk();  // any other chunk is skipped
  }
  if (!ended) {
    error = opened == IO_END ? "the file ends before the end of the scene (cut short?)"
                             : "a chunk header is damaged or claims more bytes than there are";
    return false;
  }
  SetTicksPerFrame(ticksPerFrame_);
  return true;
}

bool LiveScene::LoadNode(ILoad& stream, std::string& error) {
  Node node;
  uint32_t classWords[3] = {};
  uint32_t ranges[2] = {1, 1};
  bool haveClass = false;
  IOResult opened;
  while ((opened = stream.OpenChunk()) == IO_OK) {
    uint32_t read = 0;
    switch (stream.CurChunkID()) {
      case kNodeNameChunk: {
        // The whole chunk, however long a name it holds (a save writes any name); bytes come
        // one at a time, so nothing is allocated beyond what the file has.
        node.name.clear();
        char byte = 0;
        while (stream.Read(&byte, 1, &read) == IO_OK) node.name.push_back(byte);
        if (!IsUtf8(node.name)) {
          error = "a node name is not UTF-8 text";
          return false;
        }
        break;
      }
      case kNodeClassChunk:
        haveClass = ReadWords(stream, classWords, 3);
        break;
      case kNodeRangeChunk:
        if (!ReadWords(stream, ranges, 2) || ranges[0] > 7 || ranges[1] > 7) {
          error = "node \"" + node.name + "\": the out-of-range chunk is damaged";
          return false;
        }
        break;
      case kControllerChunk: {
        ClassDesc* desc = haveClass ? FindClass(Class_ID(classWords[0], classWords[1])) : nullptr;
        if (!desc) {
          error = "node \"" + node.name + "\": no class of the module has the stored class id";
          return false;
        }
        node.controller = CreateController(*desc, 1);
        if (!node.controller || node.controller->Load(&stream) != IO_OK) {
          error = "node \"" + node.name + "\": the controller's data is damaged";
          return false;
        }
        break;
      }
      default:
        break;
    }
    stream.CloseChunk();
  }
  if (opened != IO_END || !node.controller) {
    error = "node \"" + node.name + "\": " +
            (node.controller ? "a chunk header is damaged" : "the node holds no controller");
    return false;
  }
  // Checked once the node is read, so that a node without a name chunk is refused too.
  if (IsBlankName(node.name)) {
    error = "a node has no name, or one of only white space";
    return false;
  }
  node.controller->SetORT(int(ranges[0]), ORT_BEFORE);
  node.controller->SetORT(int(ranges[1]), ORT_AFTER);
  nodes_.push_back(std::move(node));
  return true;
}
