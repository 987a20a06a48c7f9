/*
 * Builds a tinygltf model from a GltfDocument and serialises it to bytes. BuildModel adds the cube
 * mesh first, then the time accessor that the channels share, then one node per document node with
 * a channel for each non-empty list of samples. Vertex, index and sample data all pass through one
 * BufferWriter into buffer 0, and the rest of the model refers to them by accessor index.
 * GltfBytes writes that model out, while GltfModel returns it as it is; document.notes goes into
 * neither.
 */
#include "gltf/gltf_document.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "gltf/gltf_cube.h"

namespace gltf_export {

namespace {

// Appends accessors to buffer 0, each in a buffer view of its own, aligned to 4 bytes.
class BufferWriter {
 public:
  // AddView writes to buffers[0], so the buffer has to exist before the first accessor. The writer
  // keeps a reference, so the model must outlive it.
  explicit BufferWriter(tinygltf::Model& model) : model_(model) { model_.buffers.resize(1); }

  // Floats of `components` each (3 or 4); with bounds when the accessor needs them.
  int AddFloats(const std::vector<float>& data, int components, int target, bool bounds) {
    tinygltf::Accessor accessor;
    accessor.bufferView = AddView(data.data(), data.size() * sizeof(float), target);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    // The count is in elements, not floats: 24 vertices of 3 components are 72 floats, 288 bytes
    // and a count of 24.
    accessor.count = data.size() / size_t(components);
    // A component count other than 1 or 3 is labelled VEC4, so callers may pass only 1, 3 or 4.
    accessor.type = components == 1   ? TINYGLTF_TYPE_SCALAR
                    : components == 3 ? TINYGLTF_TYPE_VEC3
                                      : TINYGLTF_TYPE_VEC4;
    // glTF requires min and max on vertex positions and on the input times of an animation; these
    // are the callers that ask for bounds.
    if (bounds) SetBounds(accessor, data, components);
    model_.accessors.push_back(accessor);
    return int(model_.accessors.size() - 1);
  }

  int AddIndices(const std::vector<uint16_t>& indices) {
    tinygltf::Accessor accessor;
    accessor.bufferView = AddView(indices.data(), indices.size() * sizeof(uint16_t),
                                  TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    accessor.count = indices.size();
    accessor.type = TINYGLTF_TYPE_SCALAR;
    model_.accessors.push_back(accessor);
    return int(model_.accessors.size() - 1);
  }

 private:
  // Returns the index of the new view. A target of -1, used for animation data, names neither a
  // vertex nor an index buffer.
  int AddView(const void* bytes, size_t size, int target) {
    std::vector<unsigned char>& data = model_.buffers[0].data;
    tinygltf::BufferView view;
    view.buffer = 0;
    // Taken before the insert, while the size is still the place where the new bytes will start.
    view.byteOffset = data.size();
    view.byteLength = size;
    view.target = target;
    const auto* first = static_cast<const unsigned char*>(bytes);
    data.insert(data.end(), first, first + size);
    // Pads with zeros to the next multiple of 4 so that the following view starts aligned: 6 bytes
    // become 8, while 8 stay 8. byteLength keeps the size without padding.
    data.resize((data.size() + 3) / 4 * 4, 0);
    model_.bufferViews.push_back(view);
    return int(model_.bufferViews.size() - 1);
  }

  // Takes the range of each component on its own by striding through the interleaved data: for
  // component 1 of 3 it looks at floats 1, 4, 7 and so on. The data must hold at least one whole
  // element, since its values seed low and high.
  static void SetBounds(tinygltf::Accessor& accessor, const std::vector<float>& data,
                        int components) {
    accessor.minValues.assign(size_t(components), 0);
    accessor.maxValues.assign(size_t(components), 0);
    for (int c = 0; c < components; ++c) {
      float low = data[size_t(c)], high = low;
      for (size_t i = size_t(c); i < data.size(); i += size_t(components))
        low = std::min(low, data[i]), high = std::max(high, data[i]);
      accessor.minValues[size_t(c)] = low;
      accessor.maxValues[size_t(c)] = high;
    }
  }

  tinygltf::Model& model_;
};

// The material index and the returned mesh index are both fixed at 0, so this must run on a model
// that has no materials or meshes yet.
int AddCube(tinygltf::Model& model, BufferWriter& buffer, UpAxis up) {
  const CubeMesh cube = AxisCube(up);
  tinygltf::Material material;
  material.name = "axes";
  // The vertex colours are multiplied by this factor, so white leaves them as the cube gives them.
  material.pbrMetallicRoughness.baseColorFactor = {1, 1, 1, 1};
  material.pbrMetallicRoughness.metallicFactor = 0;
  material.pbrMetallicRoughness.roughnessFactor = 0.7;
  model.materials.push_back(material);

  tinygltf::Primitive primitive;
  primitive.attributes["POSITION"] =
      buffer.AddFloats(cube.positions, 3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
  primitive.attributes["NORMAL"] =
      buffer.AddFloats(cube.normals, 3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
  primitive.attributes["COLOR_0"] =
      buffer.AddFloats(cube.colors, 3, TINYGLTF_TARGET_ARRAY_BUFFER, false);
  primitive.indices = buffer.AddIndices(cube.indices);
  primitive.material = 0;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh mesh;
  mesh.name = "axis cube";
  mesh.primitives.push_back(primitive);
  model.meshes.push_back(mesh);
  return 0;
}

// Widens the first sample to the doubles that tinygltf nodes hold. The channel must have at least
// `components` floats; callers rule out empty ones.
std::vector<double> FirstOf(const std::vector<float>& channel, size_t components) {
  return {channel.begin(), channel.begin() + long(components)};
}

// glTF keeps sampled values only; the keys among them are for viewers to mark.
tinygltf::Value KeyTicksExtras(const std::vector<int64_t>& ticks) {
  tinygltf::Value::Array values;
  for (const int64_t tick : ticks) values.emplace_back(int(tick));  // 32-bit ticks
  tinygltf::Value::Object extras;
  extras["key_ticks"] = tinygltf::Value(values);
  return tinygltf::Value(extras);
}

// Gives the channel a sampler of its own but shares the `times` accessor, so `values` must hold
// exactly one entry for each of the document's seconds.
void AddChannel(tinygltf::Animation& animation, BufferWriter& buffer, int times, int node,
                const char* path, const std::vector<float>& values, int components) {
  tinygltf::AnimationSampler sampler;
  sampler.input = times;
  sampler.output = buffer.AddFloats(values, components, -1, false);
  sampler.interpolation = "LINEAR";
  animation.samplers.push_back(sampler);
  tinygltf::AnimationChannel channel;
  channel.sampler = int(animation.samplers.size() - 1);
  channel.target_node = node;
  channel.target_path = path;
  animation.channels.push_back(channel);
}

// One node is pushed per document node and in the same order, so an index in the document is also
// the index in the model.
tinygltf::Model BuildModel(const GltfDocument& document) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "xfhost export";
  BufferWriter buffer(model);
  const int mesh = AddCube(model, buffer, document.up);
  tinygltf::Animation animation;
  animation.name = document.animation;
  const int times = buffer.AddFloats(document.seconds, 1, -1, true);
  tinygltf::Scene scene;
  // glTF keeps seconds only; importers that work in frames need the rate to place keys.
  tinygltf::Value::Object rate;
  rate["ticks_per_frame"] = tinygltf::Value(document.ticksPerFrame);
  // At 160 ticks per frame this is 4800 / 160 = 30. ticksPerFrame must not be 0.
  rate["frames_per_second"] = tinygltf::Value(4800.0 / document.ticksPerFrame);
  // With the key ticks of the nodes, the tick a glTF time stands for.
  rate["time_zero_tick"] = tinygltf::Value(int(document.timeZeroTick));
  scene.extras = tinygltf::Value(rate);
  for (size_t i = 0; i < document.nodes.size(); ++i) {
    const GltfNode& in = document.nodes[i];
    tinygltf::Node node;
    node.name = in.name;
    if (in.mesh) node.mesh = mesh;
    // The first sample also stands still, for viewers that do not play the animation.
    if (!in.translations.empty()) node.translation = FirstOf(in.translations, 3);
    if (!in.rotations.empty()) node.rotation = FirstOf(in.rotations, 4);
    if (!in.scales.empty()) node.scale = FirstOf(in.scales, 3);
    // The glTF library writes an empty list as null, so a node whose keys the samples do not
    // reach has no key_ticks.
    if (in.keyTicks && !in.keyTicks->empty()) node.extras = KeyTicksExtras(*in.keyTicks);
    model.nodes.push_back(node);
    // The parent is looked up in model.nodes at once, which is why the document has to list
    // parents before their children.
    if (in.parent < 0)
      scene.nodes.push_back(int(i));
    else
      model.nodes[size_t(in.parent)].children.push_back(int(i));
    const int target = int(i);
    if (!in.translations.empty())
      AddChannel(animation, buffer, times, target, "translation", in.translations, 3);
    if (!in.rotations.empty())
      AddChannel(animation, buffer, times, target, "rotation", in.rotations, 4);
    if (!in.scales.empty()) AddChannel(animation, buffer, times, target, "scale", in.scales, 3);
  }
  // push_back copies, so the scene and the animation are added only after the loop has filled in
  // the roots and channels.
  model.scenes.push_back(scene);
  model.defaultScene = 0;
  model.animations.push_back(animation);
  return model;
}

}  // namespace

// `path` is used only in the message; no file is opened here. On failure `bytes` is left as it
// was.
bool GltfBytes(const GltfDocument& document, const std::string& path, bool binary,
               std::vector<uint8_t>& bytes, std::string& error) {
  const tinygltf::Model model = BuildModel(document);
  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  // The last two arguments are pretty-printing and binary: JSON is indented, the container is not.
  if (!writer.WriteGltfSceneToStream(&model, out, !binary, binary)) {
    error = path + ": the glTF library could not write the scene";
    return false;
  }
  const std::string text = out.str();
  bytes.assign(text.begin(), text.end());
  return true;
}

}  // namespace gltf_export

namespace gltf_export {

tinygltf::Model GltfModel(const GltfDocument& document) {
  return BuildModel(document);
}

}  // namespace gltf_export
