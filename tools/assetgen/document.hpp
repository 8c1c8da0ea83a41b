#pragma once
// A glTF document under construction: materials, meshes made of parts, nodes, skins and clips, written out as
// one binary .glb file.

#include <cstdint>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "tools/assetgen/geometry.hpp"

namespace assetgen {

struct Material {
  std::string name;
  glm::vec4 color{1.0f};  // linear base colour factor
  float metallic = 0.0f;
  float roughness = 1.0f;
};

// A piece of one mesh, drawn with one material; skinned meshes bind it rigidly to one joint (an index into
// the skin's joint list).
struct Part {
  Shape shape;
  int material = 0;
  int joint = 0;
};

enum class ChannelPath { Translation, Rotation };

// One animated property of one node; rotations are stored as (x, y, z, w), translations in x, y, z.
struct Channel {
  int node = 0;
  ChannelPath path = ChannelPath::Rotation;
  std::vector<float> times;
  std::vector<glm::vec4> values;
};

class Document {
 public:
  Document();

  int add_material(const Material& material);
  // Parts of equal material share one primitive, in the order their materials first appear.
  int add_mesh(const std::string& name, const std::vector<Part>& parts, bool skinned);
  int add_node(const std::string& name, int parent, glm::vec3 translation = glm::vec3(0.0f),
               glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3 scale = glm::vec3(1.0f));
  void attach_mesh(int node, int mesh, int skin = -1);
  int add_skin(const std::string& name, const std::vector<int>& joints,
               const std::vector<glm::mat4>& inverse_binds, int skeleton);
  void add_animation(const std::string& name, const std::vector<Channel>& channels);

  // The scene holds every node without a parent, in the order they were added.
  std::vector<uint8_t> glb();

 private:
  int add_accessor(const void* data, size_t bytes, int component, int type, size_t count, int target);
  int add_vec3_accessor(const std::vector<glm::vec3>& values, int target, bool bounds);

  tinygltf::Model model_;
  std::vector<int> parents_;
};

}  // namespace assetgen
