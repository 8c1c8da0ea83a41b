#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/removed.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/scene/aabb.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/scene/skin.hpp"
#include "engine/transform/transform.hpp"

namespace engine {

// A spawnable node tree taken from one glTF scene; node indices are local to this scene.
struct ScenePrimitive {
  Handle<Mesh> mesh;
  Handle<StandardMaterial> material;  // the file's default material when the primitive names none
  Aabb aabb;
};

struct SceneNode {
  std::string name;
  Transform transform;
  std::vector<uint32_t> children;
  std::vector<ScenePrimitive> primitives;
  std::optional<uint32_t> skin;  // index into `Scene::skins`
  bool animated = false;         // some clip of the file targets this node
};

struct SceneSkin {
  Handle<Skin> skin;
  std::vector<uint32_t> joints;  // scene node indices
  std::vector<glm::mat4> inverse_bind_matrices;
};

struct Scene {
  std::vector<SceneNode> nodes;
  std::vector<uint32_t> roots;
  std::vector<SceneSkin> skins;
};

// Put on an entity to spawn the scene's node tree below it once the scene has loaded. Nodes become
// child entities with `Transform` and `Name`; each primitive of a node's mesh becomes a child of that
// node with `MeshRef`, `MaterialRef<StandardMaterial>`, `Aabb` (and `SkinnedMesh` when skinned); every
// root node whose subtree is skinned or animated gets an `AnimationPlayer`, and the nodes below it an
// `AnimatedNode`. Then a `SceneSpawned` message is sent.
struct SceneInstance {
  Handle<Scene> handle;
};

// Marks an instance whose tree has been spawned; removing it (with the spawned children) spawns again.
struct SceneInstanceReady {};

struct SceneSpawned {
  Entity root;
  Handle<Scene> scene;
};

// The system behind `SceneInstance`, registered by `ScenePlugin` in pre-update; the trees appear when
// the schedule's commands are applied, so from update on.
// Whether an instance was still waiting on the last run: until one is, or an instance comes, changes or
// loses its mark, no instance waits and the whole pool need not be looked through.
struct SceneSpawnState {
  bool waiting = true;
};

void spawn_scene_instances(Query<Entity, const SceneInstance, Without<SceneInstanceReady>> waiting,
                           Query<Entity, Changed<SceneInstance>> changed_instances,
                           Removed<SceneInstanceReady> unready,
                           OptionalResource<const AssetStore<Scene>> scenes, Deferred commands,
                           SystemLocal<SceneSpawnState> state);

}  // namespace engine
