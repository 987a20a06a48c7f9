#pragma once

#include <cstdint>
#include <functional>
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

// What reading a scene file asks of the scene it reads into.
struct SceneFileReader {
  // A new controller, about to load, of the stored class id; null when the module has no such
  // class.
  std::function<OwnedControl(const Class_ID& id)> newController;
  // Takes a node whose chunks are all read.
  std::function<void(LiveScene::Node node)> addNode;
};

// Reads the chunks of a scene file, handing each node to `reader`. False with `error` saying
// what is wrong; the stream's offset says where.
bool ReadSceneFile(ILoad& stream, const SceneFileReader& reader, int& ticksPerFrame,
                   std::string& error);
