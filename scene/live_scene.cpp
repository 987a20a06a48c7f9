#include "scene/live_scene.h"

#include <cstddef>
#include <new>
#include <optional>
#include <utility>

#include "host/table_memory.h"
#include "hostapi/animate.h"
#include "hostapi/transform_change.h"
#include "scene/node_check.h"
#include "scene/node_jobs.h"
#include "scene/scene_file_codec.h"

namespace {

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

// A new controller of `desc`'s class, or null with `error` when the module makes none.
OwnedControl NewController(ClassDesc& desc, int loading, std::string& error) {
  OwnedControl controller = CreateController(desc, loading);
  if (!controller) error = "controller: the module could not create a controller";
  return controller;
}

}  // namespace

Control* LiveScene::AddNode(const std::string& name, const std::string& className,
                            std::string& error) {
  const NodeCheck check(module_, *this);
  if (!check.NameOk(name, error)) return nullptr;
  ClassDesc* desc = check.ClassNamed(className, error);
  if (!desc) return nullptr;
  OwnedControl controller = NewController(*desc, 0, error);
  if (!controller) return nullptr;
  Append({name, std::move(controller)});
  return nodes_.back().controller.get();
}

void LiveScene::Append(Node node) {
  const auto entry = indexOfName_.emplace(node.name, nodes_.size()).first;
  try {
    nodes_.push_back(std::move(node));
  } catch (...) {  // out of memory: the index keeps naming only the nodes there are
    indexOfName_.erase(entry);
    throw;
  }
}

bool LiveScene::RemoveNode(const std::string& name) {
  size_t index = 0;
  if (!FindNode(name, index)) return false;
  indexOfName_.erase(name);  // before the node goes: `name` may be the node's own
  nodes_.erase(nodes_.begin() + std::ptrdiff_t(index));
  for (size_t later = index; later < nodes_.size(); ++later)
    indexOfName_[nodes_[later].name] = later;
  return true;
}

void LiveScene::SetTicksPerFrame(int ticks) {
  if (ticks <= 0) return;
  ticksPerFrame_ = ticks;
  ::SetTicksPerFrame(ticks);
}

bool LiveScene::Build(const Scene& scene, std::string& error, int jobs) {
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    const SceneNode& node = scene.nodes[i];
    if (!AddNode(node.name, node.controller, error)) {
      error = "nodes[" + std::to_string(i) + "]." + error;
      return false;
    }
  }
  SetTicksPerFrame(scene.ticksPerFrame);
  // Each controller is keyed on one thread; nothing else changes meanwhile.
  const size_t first = nodes_.size() - scene.nodes.size();
  ForEachIndex(scene.nodes.size(), jobs,
               [&](size_t i) { KeyController(*nodes_[first + i].controller, scene.nodes[i]); });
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
  const uint64_t failures = TableGrowthFailures();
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
  // The controller drops a key it has no memory for; the scene must not lose it silently.
  if (TableGrowthFailures() != failures) throw std::bad_alloc();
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
  WriteSceneFile(stream, ticksPerFrame_, nodes_);
}

bool LiveScene::Load(ILoad& stream, std::string& error) {
  SceneFileReader reader;
  reader.newController = [this](const std::optional<Class_ID>& id, std::string& refusal) {
    ClassDesc* desc = NodeCheck(module_, *this).ClassWithId(id, refusal);
    return desc ? NewController(*desc, 1, refusal) : nullptr;
  };
  reader.addNode = [this](Node node, std::string& refusal) {
    if (!NodeCheck(module_, *this).NameOk(node.name, refusal)) return false;
    Append(std::move(node));
    return true;
  };
  if (!ReadSceneFile(stream, reader, ticksPerFrame_, error)) return false;
  SetTicksPerFrame(ticksPerFrame_);
  return true;
}
