#include "scene/scene_file_codec.h"

#include <initializer_list>
#include <new>
#include <optional>
#include <utility>

#include "host/table_memory.h"

namespace {

// The controller's chunks, as the host hands them to it. Its tables report only that they
// could not grow; where memory ran out during the load, that is said as memory running out.
bool LoadController(Control& controller, ILoad& stream) {
  const uint64_t failures = TableGrowthFailures();
  const bool loaded = controller.Load(&stream) == IO_OK;
  if (!loaded && TableGrowthFailures() != failures) throw std::bad_alloc();
  return loaded;
}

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

void WriteNode(ISave& stream, const LiveScene::Node& node) {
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

// A node as its chunks have given it so far; a later chunk of a kind replaces an earlier one.
struct NodeSoFar {
  std::string field;  // "nodes[1].", for the refusals of the scene read into
  LiveScene::Node node;
  std::optional<Class_ID> classId;
  uint32_t ranges[2] = {1, 1};
};

// How a damaged node's own chunks are named: by the name read so far.
std::string NodeLabel(const std::string& name) {
  return "node \"" + name + "\": ";
}

// The whole chunk, however long a name it holds (a save writes any name); bytes come one at a
// time, so nothing is allocated beyond what the file has.
std::string ReadName(ILoad& stream) {
  std::string name;
  char byte = 0;
  uint32_t read = 0;
  while (stream.Read(&byte, 1, &read) == IO_OK) name.push_back(byte);
  return name;
}

// The one open chunk of a node container, whatever its kind; other kinds are skipped.
bool ReadNodeChunk(ILoad& stream, const SceneFileReader& reader, NodeSoFar& so,
                   std::string& error) {
  switch (stream.CurChunkID()) {
    case kNodeNameChunk:
      so.node.name = ReadName(stream);
      return true;
    case kNodeClassChunk: {
      uint32_t words[3] = {};
      so.classId =
          ReadWords(stream, words, 3) ? std::optional(Class_ID(words[0], words[1])) : std::nullopt;
      return true;
    }
    case kNodeRangeChunk:
      if (ReadWords(stream, so.ranges, 2) && so.ranges[0] <= 7 && so.ranges[1] <= 7) return true;
      error = NodeLabel(so.node.name) + "the out-of-range chunk is damaged";
      return false;
    case kControllerChunk:
      so.node.controller = reader.newController(so.classId, error);
      if (!so.node.controller) {
        error = so.field + error;
        return false;
      }
      if (LoadController(*so.node.controller, stream)) return true;
      error = NodeLabel(so.node.name) + "the controller's data is damaged";
      return false;
    default:
      return true;
  }
}

// The open node container, handed to `reader` once all its chunks are read.
bool ReadNode(ILoad& stream, const SceneFileReader& reader, size_t index, std::string& error) {
  NodeSoFar so;
  so.field = "nodes[" + std::to_string(index) + "].";
  IOResult opened;
  while ((opened = stream.OpenChunk()) == IO_OK) {
    if (!ReadNodeChunk(stream, reader, so, error)) return false;
    stream.CloseChunk();
  }
  Control* controller = so.node.controller.get();
  if (opened != IO_END || !controller) {
    error = NodeLabel(so.node.name) +
            (controller ? "a chunk header is damaged" : "the node holds no controller");
    return false;
  }
  controller->SetORT(int(so.ranges[0]), ORT_BEFORE);
  controller->SetORT(int(so.ranges[1]), ORT_AFTER);
  if (reader.addNode(std::move(so.node), error)) return true;
  error = so.field + error;
  return false;
}

}  // namespace

void WriteSceneFile(ISave& stream, int ticksPerFrame, const std::vector<LiveScene::Node>& nodes) {
  WriteWords(stream, kSceneInfoChunk, {uint32_t(ticksPerFrame)});
  for (const LiveScene::Node& node : nodes) WriteNode(stream, node);
  stream.BeginChunk(kSceneEndChunk);
  stream.EndChunk();
}

bool ReadSceneFile(ILoad& stream, const SceneFileReader& reader, int& ticksPerFrame,
                   std::string& error) {
  IOResult opened;
  bool ended = false;
  size_t nodes = 0;
  while (!ended && (opened = stream.OpenChunk()) == IO_OK) {
    const uint16_t id = stream.CurChunkID();
    ended = id == kSceneEndChunk;
    if (id == kSceneInfoChunk) {
      uint32_t ticks = 0;
      if (!ReadWords(stream, &ticks, 1) || ticks == 0 || ticks > 0x7fffffff) {
        error = "the scene information chunk is damaged";
        return false;
      }
      ticksPerFrame = int(ticks);
    } else if (id == kNodeChunk && !ReadNode(stream, reader, nodes++, error)) {
      return false;
    }
    stream.CloseChunk();  // any other chunk is skipped
  }
  if (ended) return true;
  error = opened == IO_END ? "the file ends before the end of the scene (cut short?)"
                           : "a chunk header is damaged or claims more bytes than there are";
  return false;
}
