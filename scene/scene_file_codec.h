#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hostapi/class_id.h"
#include "hostapi/scene_stream.h"
#include "scene/live_scene.h"
#include "scene/owned_control.h"

// The host's chunks of a scene file, around each controller's own.
enum SceneFileChunk : uint16_t {
  kSceneInfoChunk = 0x0100,   // ticks per frame
  kNodeChunk = 0x0200,        // container of one node
  kNodeNameChunk = 0x0201,    // UTF-8 bytes
  kNodeClassChunk = 0x0202,   // class id (two words) and superclass id
  kNodeRangeChunk = 0x0203,   // out-of-range types before and after
  kControllerChunk = 0x0204,  // container of the controller's own chunks
  kSceneEndChunk = 0x01ff,    // empty, last: a file cut between whole chunks lacks it
};

// Writes the ticks per frame, each node with its controller's chunks, and the end.
void WriteSceneFile(ISave& stream, int ticksPerFrame, const std::vector<LiveScene::Node>& nodes);

// What reading a scene file asks of the scene it reads into. Both are asked while the node is
// being read, so that a refusal stands at the node's offset; the reader adds the node's index
// to the field that a refusal names ("nodes[1].name: ...").
struct SceneFileReader {
  // A new controller, about to load, of the stored class id (none when the node has stored
  // none yet); null with `error` when there is no such class.
  std::function<OwnedControl(const std::optional<Class_ID>& id, std::string& error)> newController;
  // Takes a node whose chunks are all read, or refuses it with `error`.
  std::function<bool(LiveScene::Node node, std::string& error)> addNode;
};

// Reads the chunks of a scene file, handing each node to `reader`. False with `error` saying
// what is wrong; the stream's offset says where.
bool ReadSceneFile(ILoad& stream, const SceneFileReader& reader, int& ticksPerFrame,
                   std::string& error);
