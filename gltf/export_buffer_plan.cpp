#include "gltf/export_buffer_plan.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

#include "gltf/gltf_model.h"

namespace gltf_export {
namespace {

uint64_t Aligned(uint64_t n) {
  return (n + 3) / 4 * 4;
}

// As the document's writer lays the buffer out: the views one after another in index order,
// each from a multiple of 4 bytes, each seen by at most one accessor from its start.
bool LaidOutInOrder(const tinygltf::Model& model, std::vector<int>& accessorOfView) {
  uint64_t at = 0;
  for (const tinygltf::BufferView& view : model.bufferViews) {
    if (view.buffer != 0 || view.byteOffset != at) return false;
    at = Aligned(view.byteOffset + view.byteLength);
  }
  accessorOfView.assign(model.bufferViews.size(), -1);
  for (size_t a = 0; a < model.accessors.size(); ++a) {
    const tinygltf::Accessor& accessor = model.accessors[a];
    if (accessor.bufferView < 0 || size_t(accessor.bufferView) >= accessorOfView.size() ||
        accessorOfView[size_t(accessor.bufferView)] >= 0 || accessor.byteOffset != 0)
      return false;
    accessorOfView[size_t(accessor.bufferView)] = int(a);
  }
  return model.buffers.size() == 1 && at == model.buffers[0].data.size();
}

// The same document but for its samples: the same accessors and views.
bool SameShape(const tinygltf::Model& one, const tinygltf::Model& two) {
  return one.accessors.size() == two.accessors.size() &&
         one.bufferViews.size() == two.bufferViews.size() &&
         one.animations.size() == two.animations.size();
}

// Gives every view its length for `samples` samples and its place, and keeps the bytes that do
// not depend on them; `model` (a copy of `two`) gets the lengths, offsets and counts. `grown`:
// the accessors of the samples.
bool LayOut(const tinygltf::Model& one, const tinygltf::Model& two, uint64_t samples,
            tinygltf::Model& model, BufferPlan& plan, std::vector<bool>& grown) {
  std::vector<int> accessorOfView;
  if (!LaidOutInOrder(one, accessorOfView) || !LaidOutInOrder(two, accessorOfView)) return false;
  grown.assign(model.accessors.size(), false);
  uint64_t at = 0;
  for (size_t v = 0; v < model.bufferViews.size(); ++v) {
    const uint64_t lengthOne = one.bufferViews[v].byteLength;
    const uint64_t lengthTwo = two.bufferViews[v].byteLength;
    const int a = accessorOfView[v];
    const bool sampled = a >= 0 && one.accessors[size_t(a)].count != two.accessors[size_t(a)].count;
    if (lengthTwo != (sampled ? 2 : 1) * lengthOne) return false;
    const uint64_t length = sampled ? lengthOne * samples : lengthOne;
    if (sampled) {
      grown[size_t(a)] = true;
      model.accessors[size_t(a)].count = size_t(samples);
    } else {
      const auto* first = one.buffers[0].data.data() + one.bufferViews[v].byteOffset;
      plan.fixed.push_back({at, std::vector<uint8_t>(first, first + length)});
    }
    if (Aligned(at + length) > at + length)
      plan.fixed.push_back({at + length, std::vector<uint8_t>(Aligned(at + length) - at - length)});
    model.bufferViews[v].byteOffset = size_t(at);
    model.bufferViews[v].byteLength = size_t(length);
    at = Aligned(at + length);
  }
  plan.length = at;
  return true;
}

uint64_t OffsetOf(const tinygltf::Model& model, int accessor) {
  const tinygltf::Accessor& a = model.accessors[size_t(accessor)];
  return model.bufferViews[size_t(a.bufferView)].byteOffset + a.byteOffset;
}

int PathIndex(const std::string& path) {
  return path == "translation" ? 0 : path == "rotation" ? 1 : path == "scale" ? 2 : -1;
}

// The times are every sampler's input; without a sampler (no node), the one accessor grown.
bool PlaceChannels(const tinygltf::Model& model, const std::vector<bool>& grown, BufferPlan& plan) {
  if (model.animations.size() != 1) return false;
  const tinygltf::Animation& animation = model.animations[0];
  int times = -1;
  if (animation.samplers.empty() && std::count(grown.begin(), grown.end(), true) == 1)
    times = int(std::find(grown.begin(), grown.end(), true) - grown.begin());
  plan.channels.assign(model.nodes.size(), {-1, -1, -1});
  for (const tinygltf::AnimationChannel& channel : animation.channels) {
    const tinygltf::AnimationSampler& sampler = animation.samplers.at(size_t(channel.sampler));
    const int path = PathIndex(channel.target_path);
    if ((times >= 0 && sampler.input != times) || path < 0 || channel.target_node < 0 ||
        size_t(channel.target_node) >= model.nodes.size() || !grown[size_t(sampler.output)])
      return false;
    times = sampler.input;
    plan.channels[size_t(channel.target_node)][size_t(path)] =
        int64_t(OffsetOf(model, sampler.output));
  }
  if (times < 0 || !grown[size_t(times)]) return false;
  plan.timesOffset = OffsetOf(model, times);
  return true;
}

// The JSON the glTF library writes for `model`, whose buffer is given its length.
bool WriteJson(const tinygltf::Model& model, uint64_t length, bool binary, BufferPlan& plan) {
  std::ostringstream out;
  if (!tinygltf::TinyGLTF().WriteGltfSceneToStream(&model, out, !binary, binary)) return false;
  std::string text = out.str();
  if (binary) {  // the container: a 12-byte header, then the JSON chunk's length and type
    uint32_t chunk = 0;
    if (text.size() < 20) return false;
    std::memcpy(&chunk, text.data() + 12, sizeof chunk);
    text = text.substr(20, chunk);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  try {
    nlohmann::json json = nlohmann::json::parse(text);
    json["buffers"][0]["byteLength"] = length;
    plan.json = json.dump(binary ? -1 : 2);
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  if (binary) return true;
  // The buffer's only property with text: its data URI, empty until the samples come.
  const std::string uri = "\"uri\": \"data:application/octet-stream;base64,";
  const size_t found = plan.json.find(uri);
  if (found == std::string::npos) return false;
  plan.bufferAt = found + uri.size();
  return true;
}

}  // namespace

bool PlanBuffer(const GltfDocument& one, const GltfDocument& two, uint64_t samples, bool binary,
                BufferPlan& plan, std::string& error) {
  const tinygltf::Model modelOne = GltfModel(one), modelTwo = GltfModel(two);
  tinygltf::Model model = modelTwo;
  std::vector<bool> grown;
  if (!SameShape(modelOne, modelTwo) || !LayOut(modelOne, modelTwo, samples, model, plan, grown) ||
      !PlaceChannels(model, grown, plan)) {
    error = "the glTF document is not laid out as the streamed export lays it out";
    return false;
  }
  model.buffers[0].data.clear();
  if (!WriteJson(model, plan.length, binary, plan)) {
    error = "the glTF library could not write the scene";
    return false;
  }
  return true;
}

}  // namespace gltf_export
