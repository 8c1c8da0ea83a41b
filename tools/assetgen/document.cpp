/*
 * Collects glTF objects in a tinygltf model and serialises them as binary glTF. The add methods
 * return indices that later calls take as references, so materials come before the meshes that use
 * them, and parents before their children. Vertex, index, skin and animation data all pass through
 * add_accessor into one shared buffer. glb() finishes the model by dropping unused materials and
 * building the scene, so it belongs after the last addition.
 */
#include "tools/assetgen/document.hpp"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace assetgen {

namespace {

constexpr int ARRAY_BUFFER = TINYGLTF_TARGET_ARRAY_BUFFER;
constexpr int ELEMENT_BUFFER = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;

std::vector<double> doubles(std::initializer_list<float> values) {
  return std::vector<double>(values.begin(), values.end());
}

}  // namespace

Document::Document() {
  model_.asset.version = "2.0";
  model_.asset.generator = "tovrane-assetgen";
  // The single buffer that add_accessor appends to and addresses as index 0.
  model_.buffers.emplace_back();
}

int Document::add_accessor(const void* data, size_t bytes, int component, int type, size_t count,
                           int target) {
  std::vector<unsigned char>& buffer = model_.buffers[0].data;
  // Pads to a multiple of four, since glTF wants accessor data aligned to its component size.
  // Three 16-bit indices take 6 bytes, so two zeros follow and the next view starts at 8. The
  // padding lies outside both views' lengths.
  while (buffer.size() % 4 != 0)
    buffer.push_back(0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = buffer.size();
  view.byteLength = bytes;
  // Vertex and index data name their buffer target; skins and animations pass 0, which tinygltf
  // leaves out of the output.
  view.target = target;
  const auto* first = static_cast<const unsigned char*>(data);
  buffer.insert(buffer.end(), first, first + bytes);
  model_.bufferViews.push_back(view);

  tinygltf::Accessor accessor;
  accessor.bufferView = static_cast<int>(model_.bufferViews.size()) - 1;
  accessor.componentType = component;
  accessor.type = type;
  accessor.count = count;
  model_.accessors.push_back(accessor);
  return static_cast<int>(model_.accessors.size()) - 1;
}

int Document::add_vec3_accessor(const std::vector<glm::vec3>& values, int target, bool bounds) {
  const int index = add_accessor(values.data(), values.size() * sizeof(glm::vec3),
                                 TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, values.size(), target);
  // glTF requires minimum and maximum on POSITION accessors, so positions ask for bounds while
  // normals and translation keys do not.
  if (bounds && !values.empty()) {
    glm::vec3 low = values[0], high = values[0];
    for (const glm::vec3& v : values) {
      low = glm::min(low, v);
      high = glm::max(high, v);
    }
    model_.accessors[index].minValues = doubles({low.x, low.y, low.z});
    model_.accessors[index].maxValues = doubles({high.x, high.y, high.z});
  }
  return index;
}

int Document::add_material(const Material& material) {
  tinygltf::Material out;
  out.name = material.name;
  out.pbrMetallicRoughness.baseColorFactor =
      doubles({material.color.r, material.color.g, material.color.b, material.color.a});
  out.pbrMetallicRoughness.metallicFactor = material.metallic;
  out.pbrMetallicRoughness.roughnessFactor = material.roughness;
  // Without this, glTF's default mode is opaque and the alpha value would be ignored.
  if (material.color.a < 1.0f) out.alphaMode = "BLEND";
  model_.materials.push_back(out);
  return static_cast<int>(model_.materials.size()) - 1;
}

int Document::add_mesh(const std::string& name, const std::vector<Part>& parts, bool skinned) {
  // Distinct materials in order of first appearance. Parts using materials 2, 0, 2 give the order
  // 2, 0 and thus two primitives, the first merging both parts of material 2.
  std::vector<int> order;
  for (const Part& part : parts) {
    if (std::find(order.begin(), order.end(), part.material) == order.end()) order.push_back(part.material);
  }
  tinygltf::Mesh mesh;
  mesh.name = name;
  for (const int material : order) {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> joints;
    std::vector<float> weights;
    for (const Part& part : parts) {
      if (part.material != material) continue;
      // Part indices count from zero within their own shape, so they are shifted by the vertices
      // already merged into this primitive.
      const auto base = static_cast<uint32_t>(positions.size());
      for (const Vertex& v : part.shape.vertices) {
        positions.push_back(v.position);
        normals.push_back(v.normal);
        uvs.push_back(v.uv);
        // glTF takes four joints and weights per vertex; the first carries the full weight and the
        // rest are zero. The joint index is stored in one byte and must lie between 0 and 255.
        joints.insert(joints.end(), {static_cast<uint8_t>(part.joint), 0, 0, 0});
        weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
      }
      for (const uint32_t index : part.shape.indices)
        indices.push_back(base + index);
    }
    // A material whose parts hold no triangles gets no primitive, which avoids empty accessors.
    if (indices.empty()) continue;
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.material = material;
    primitive.attributes["POSITION"] = add_vec3_accessor(positions, ARRAY_BUFFER, true);
    primitive.attributes["NORMAL"] = add_vec3_accessor(normals, ARRAY_BUFFER, false);
    primitive.attributes["TEXCOORD_0"] =
        add_accessor(uvs.data(), uvs.size() * sizeof(glm::vec2), TINYGLTF_COMPONENT_TYPE_FLOAT,
                     TINYGLTF_TYPE_VEC2, uvs.size(), ARRAY_BUFFER);
    if (skinned) {
      primitive.attributes["JOINTS_0"] =
          add_accessor(joints.data(), joints.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                       TINYGLTF_TYPE_VEC4, positions.size(), ARRAY_BUFFER);
      primitive.attributes["WEIGHTS_0"] =
          add_accessor(weights.data(), weights.size() * sizeof(float), TINYGLTF_COMPONENT_TYPE_FLOAT,
                       TINYGLTF_TYPE_VEC4, positions.size(), ARRAY_BUFFER);
    }
    // At 65535 vertices the highest index is 65534, which leaves out 65535, the value glTF
    // reserves in 16-bit indices. One more vertex switches to 32-bit indices.
    if (positions.size() <= 0xffff) {
      const std::vector<uint16_t> narrow(indices.begin(), indices.end());
      primitive.indices =
          add_accessor(narrow.data(), narrow.size() * 2, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                       TINYGLTF_TYPE_SCALAR, narrow.size(), ELEMENT_BUFFER);
    } else {
      primitive.indices =
          add_accessor(indices.data(), indices.size() * 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                       TINYGLTF_TYPE_SCALAR, indices.size(), ELEMENT_BUFFER);
    }
    mesh.primitives.push_back(primitive);
  }
  model_.meshes.push_back(mesh);
  return static_cast<int>(model_.meshes.size()) - 1;
}

int Document::add_node(const std::string& name, int parent, glm::vec3 t, glm::quat r, glm::vec3 s) {
  tinygltf::Node node;
  node.name = name;
  // Values equal to the glTF defaults are left out of the node. The rotation is written as x, y,
  // z, w, although glm's constructor takes w first.
  if (t != glm::vec3(0.0f)) node.translation = doubles({t.x, t.y, t.z});
  if (r != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) node.rotation = doubles({r.x, r.y, r.z, r.w});
  if (s != glm::vec3(1.0f)) node.scale = doubles({s.x, s.y, s.z});
  model_.nodes.push_back(node);
  const int index = static_cast<int>(model_.nodes.size()) - 1;
  // Runs parallel to the model's nodes, so glb() can find the roots; a negative parent marks one.
  parents_.push_back(parent);
  if (parent >= 0) model_.nodes[parent].children.push_back(index);
  return index;
}

void Document::attach_mesh(int node, int mesh, int skin) {
  model_.nodes[node].mesh = mesh;
  model_.nodes[node].skin = skin;
}

// The two lists must match in length and order, since matrix i belongs to joint i. Joints are node
// indices here, while Part::joint is a position in this list. glm's column-major matrices already
// have the layout glTF expects.
int Document::add_skin(const std::string& name, const std::vector<int>& joints,
                       const std::vector<glm::mat4>& inverse_binds, int skeleton) {
  tinygltf::Skin skin;
  skin.name = name;
  skin.joints = joints;
  skin.skeleton = skeleton;
  skin.inverseBindMatrices =
      add_accessor(inverse_binds.data(), inverse_binds.size() * sizeof(glm::mat4),
                   TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, inverse_binds.size(), 0);
  model_.skins.push_back(skin);
  return static_cast<int>(model_.skins.size()) - 1;
}

void Document::add_animation(const std::string& name, const std::vector<Channel>& channels) {
  tinygltf::Animation animation;
  animation.name = name;
  for (const Channel& channel : channels) {
    tinygltf::AnimationSampler sampler;
    sampler.interpolation = "LINEAR";
    sampler.input =
        add_accessor(channel.times.data(), channel.times.size() * sizeof(float),
                     TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, channel.times.size(), 0);
    // glTF requires bounds on key times. Taking the first and last entries relies on times being
    // non-empty and ascending.
    model_.accessors[sampler.input].minValues = {channel.times.front()};
    model_.accessors[sampler.input].maxValues = {channel.times.back()};
    if (channel.path == ChannelPath::Rotation) {
      sampler.output =
          add_accessor(channel.values.data(), channel.values.size() * sizeof(glm::vec4),
                       TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, channel.values.size(), 0);
    } else {
      // Translations are stored with an unused fourth component, which has to go because glTF
      // expects three per key.
      std::vector<glm::vec3> points;
      for (const glm::vec4& v : channel.values)
        points.emplace_back(v);
      sampler.output = add_vec3_accessor(points, 0, false);
    }
    animation.samplers.push_back(sampler);
    tinygltf::AnimationChannel out;
    out.sampler = static_cast<int>(animation.samplers.size()) - 1;
    out.target_node = channel.node;
    out.target_path = channel.path == ChannelPath::Rotation ? "rotation" : "translation";
    animation.channels.push_back(out);
  }
  model_.animations.push_back(animation);
}

std::vector<uint8_t> Document::glb() {
  // Materials no primitive uses are dropped, so every file lists only what it draws.
  std::vector<int> remap(model_.materials.size(), -1);
  for (const auto& mesh : model_.meshes) {
    for (const auto& primitive : mesh.primitives) {
      if (primitive.material >= 0) remap[primitive.material] = 0;
    }
  }
  std::vector<tinygltf::Material> kept;
  for (size_t i = 0; i < remap.size(); ++i) {
    if (remap[i] < 0) continue;
    remap[i] = static_cast<int>(kept.size());
    kept.push_back(model_.materials[i]);
  }
  model_.materials = std::move(kept);
  for (auto& mesh : model_.meshes) {
    for (auto& primitive : mesh.primitives) {
      if (primitive.material >= 0) primitive.material = remap[primitive.material];
    }
  }

  // Starting from an empty list keeps a repeated call from adding a second scene.
  model_.scenes.clear();
  tinygltf::Scene scene;
  scene.name = "Scene";
  for (size_t i = 0; i < parents_.size(); ++i) {
    if (parents_[i] < 0) scene.nodes.push_back(static_cast<int>(i));
  }
  model_.scenes.push_back(scene);
  model_.defaultScene = 0;
  // glTF doesn't allow a zero-length buffer, so a document of bare nodes is written without one.
  if (model_.buffers[0].data.empty()) model_.buffers.clear();

  std::ostringstream stream;
  tinygltf::TinyGLTF writer;
  writer.WriteGltfSceneToStream(&model_, stream, false, true);
  const std::string bytes = stream.str();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace assetgen
