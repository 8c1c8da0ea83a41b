#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/clip.hpp"
#include "engine/assets/handle.hpp"
#include "engine/image/image.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/scene/skin.hpp"
#include "engine/transform/transform.hpp"

namespace engine {

struct Scene;

// A glTF file as a whole, readable after loading. Indices refer to the lists of this document, in file
// order; sub-assets are reached through their handles (also loadable alone by label, see below).
struct GltfNode {
  std::string name;
  Transform transform;  // a node given as a matrix is split into translation, rotation and scale
  std::vector<uint32_t> children;
  std::optional<uint32_t> mesh;
  std::optional<uint32_t> skin;
};

struct GltfPrimitive {
  Handle<Mesh> mesh;  // "Mesh{m}/Primitive{p}"
  std::optional<uint32_t> material;
};

struct GltfMesh {
  std::string name;
  std::vector<GltfPrimitive> primitives;
};

struct Gltf {
  std::vector<GltfNode> nodes;
  std::vector<GltfMesh> meshes;
  std::vector<Handle<StandardMaterial>> materials;  // "Material{i}"
  std::vector<Handle<Scene>> scenes;                // "Scene{i}"
  std::optional<uint32_t> default_scene;
  std::vector<Handle<Skin>> skins;                // "Skin{i}"
  std::vector<Handle<AnimationClip>> animations;  // "Animation{i}"
  // Clips that have a name; when two share a name the first one is kept.
  std::map<std::string, Handle<AnimationClip>> named_animations;
  std::vector<Handle<Image>> textures;  // "Texture{i}", one per glTF texture
};

}  // namespace engine
