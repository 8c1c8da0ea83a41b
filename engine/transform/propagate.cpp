#include "engine/transform/propagate.hpp"

#include <vector>

#include <glm/matrix.hpp>

#include "engine/ecs/hierarchy.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

namespace engine {
namespace {

void insert_missing(World& world) {
  std::vector<Entity> missing;
  for (auto [e] : world.query<Entity, With<Transform>, Without<WorldTransform>>()) missing.push_back(e);
  for (const Entity e : missing) world.insert(e, WorldTransform{});
  missing.clear();
  for (auto [e] : world.query<Entity, With<Visibility>, Without<EffectiveVisibility>>()) missing.push_back(e);
  for (const Entity e : missing) world.insert(e, EffectiveVisibility{});
}

void visit(World& world, Entity e, const glm::mat4& parent_matrix, bool parent_visible) {
  glm::mat4 matrix = parent_matrix;
  if (const Transform* local = world.get<Transform>(e)) {
    matrix = parent_matrix * to_matrix(*local);
    if (const WorldTransform* current = world.get<WorldTransform>(e); current && current->matrix != matrix) {
      world.get_mut<WorldTransform>(e)->matrix = matrix;
    }
  }
  bool visible = parent_visible;
  if (const Visibility* own = world.get<Visibility>(e)) {
    if (*own != Visibility::Inherited) visible = *own == Visibility::Visible;
    if (const EffectiveVisibility* current = world.get<EffectiveVisibility>(e); current && current->visible != visible) {
      world.get_mut<EffectiveVisibility>(e)->visible = visible;
    }
  }
  if (const Children* children = world.get<Children>(e)) {
    // Only values are written below, never the hierarchy, so the list stays valid while we walk it.
    for (const Entity child : children->entities) visit(world, child, matrix, visible);
  }
}

}  // namespace

void propagate_transforms(World& world) {
  insert_missing(world);
  std::vector<Entity> roots;
  for (auto [e] : world.query<Entity, With<Transform>, Without<Parent>>()) roots.push_back(e);
  for (auto [e] : world.query<Entity, With<Visibility>, Without<Parent>, Without<Transform>>()) roots.push_back(e);
  for (const Entity root : roots) visit(world, root, glm::mat4(1.0f), true);
}

glm::mat4 world_matrix_now(const World& world, Entity entity) {
  glm::mat4 matrix(1.0f);
  for (Entity at = entity; !at.is_null();) {
    if (const Transform* local = world.get<Transform>(at)) matrix = to_matrix(*local) * matrix;
    const Parent* parent = world.get<Parent>(at);
    at = parent ? parent->entity : Entity{};
  }
  return matrix;
}

bool set_parent_in_place(World& world, Entity child, Entity parent) {
  const glm::mat4 placed = world_matrix_now(world, child);
  if (!set_parent(world, child, parent)) return false;
  if (world.has<Transform>(child)) {
    *world.get_mut<Transform>(child) = from_matrix(glm::inverse(world_matrix_now(world, parent)) * placed);
  }
  return true;
}

void remove_parent_in_place(World& world, Entity child) {
  const glm::mat4 placed = world_matrix_now(world, child);
  remove_parent(world, child);
  if (world.has<Transform>(child)) *world.get_mut<Transform>(child) = from_matrix(placed);
}

}  // namespace engine
