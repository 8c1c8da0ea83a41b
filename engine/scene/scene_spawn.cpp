#include <vector>

#include "engine/anim/player.hpp"
#include "engine/anim/target_id.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/name.hpp"
#include "engine/scene/scene.hpp"
#include "engine/transform/visibility.hpp"

namespace engine {

namespace {

// Whether each node can be moved by a clip, so that its top node needs an animation player: a joint of a
// skin (clips for it may live in another file) or a node that a clip of the file animates. A skinned mesh
// itself is not: it follows its joints, and a body laid beside its skeleton as a top node of its own would
// otherwise get a player that drives nothing, and be the one found by a search for the model's player.
std::vector<bool> needs_player(const Scene& scene) {
  std::vector<bool> marked(scene.nodes.size(), false);
  for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
    marked[n] = scene.nodes[n].animated;
  }
  for (const SceneSkin& skin : scene.skins) {
    for (const uint32_t joint : skin.joints)
      marked[joint] = true;
  }
  return marked;
}

bool subtree_marked(const Scene& scene, uint32_t root, const std::vector<bool>& marked) {
  std::vector<uint32_t> stack{root};
  while (!stack.empty()) {
    const uint32_t n = stack.back();
    stack.pop_back();
    if (marked[n]) return true;
    for (const uint32_t child : scene.nodes[n].children)
      stack.push_back(child);
  }
  return false;
}

void spawn_tree(World& world, Entity instance, const Scene& scene) {
  std::vector<Entity> entities(scene.nodes.size());
  for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
    const SceneNode& node = scene.nodes[n];
    entities[n] = world.spawn(node.transform, Visibility::Inherited);
    if (!node.name.empty()) world.insert(entities[n], Name{node.name});
  }
  for (const uint32_t root : scene.roots)
    set_parent(world, entities[root], instance);
  for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
    for (const uint32_t child : scene.nodes[n].children)
      set_parent(world, entities[child], entities[n]);
  }

  for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
    const SceneNode& node = scene.nodes[n];
    for (const ScenePrimitive& primitive : node.primitives) {
      const Entity part =
          spawn_child(world, entities[n], Transform{}, Visibility::Inherited, MeshRef{primitive.mesh},
                      MaterialRef<StandardMaterial>{primitive.material}, primitive.aabb);
      if (node.skin) {
        const SceneSkin& skin = scene.skins[*node.skin];
        SkinnedMesh skinned;
        skinned.inverse_bind_matrices = skin.inverse_bind_matrices;
        skinned.skin = skin.skin;
        for (const uint32_t joint : skin.joints)
          skinned.joints.push_back(entities[joint]);
        world.insert(part, std::move(skinned));
      }
    }
  }

  const std::vector<bool> marked = needs_player(scene);
  for (const uint32_t root : scene.roots) {
    if (!subtree_marked(scene, root, marked)) continue;
    const Entity player = entities[root];
    world.insert(player, AnimationPlayer{});
    std::vector<std::pair<uint32_t, AnimationTargetId>> stack{{root, target_id_from_path({})}};
    while (!stack.empty()) {
      const auto [n, id] = stack.back();
      stack.pop_back();
      world.insert(entities[n], AnimatedNode{id, player});
      for (const uint32_t child : scene.nodes[n].children) {
        stack.emplace_back(child, child_target_id(id, scene.nodes[child].name));
      }
    }
  }
}

}  // namespace

void spawn_scene_instances(Query<Entity, const SceneInstance, Without<SceneInstanceReady>> waiting,
                           Query<Entity, Changed<SceneInstance>> changed_instances,
                           Removed<SceneInstanceReady> unready,
                           OptionalResource<const AssetStore<Scene>> scenes, Deferred commands,
                           SystemLocal<SceneSpawnState> state) {
  if (!scenes) {
    state->waiting = true;
    return;
  }
  if (!state->waiting && changed_instances.empty() && unready.empty()) return;
  // A tree asked for below is only there once the commands are applied, so its instance counts as
  // waiting until the next run has seen it marked.
  state->waiting = false;
  for (auto [entity, instance] : waiting) {
    state->waiting = true;
    if (!scenes->contains(instance.handle)) continue;
    // One command for the whole tree, so that it is spawned complete and only below a holder that is
    // still there and still waiting when the commands are applied.
    commands.add([entity, handle = instance.handle](World& world) {
      const auto* store = world.resource<AssetStore<Scene>>();
      const Scene* scene = store ? store->get(handle) : nullptr;
      if (!scene || !world.alive(entity) || world.has<SceneInstanceReady>(entity)) return;
      spawn_tree(world, entity, *scene);
      world.insert(entity, SceneInstanceReady{});
      if (auto* spawned = world.resource_mut<Messages<SceneSpawned>>()) spawned->emit({entity, handle});
    });
  }
}

}  // namespace engine
