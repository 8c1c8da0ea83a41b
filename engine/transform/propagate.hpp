#pragma once

#include <glm/mat4x4.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// The set the propagation runs in, for systems that must run before or after it in post-update.
struct TransformPropagation {};

// Computes `WorldTransform` and `EffectiveVisibility` down the hierarchy, inserting them where missing.
// Values are written only when they differ, so "changed" means moved or shown/hidden. An entity without
// `Transform` passes its parent's placement on to its children unchanged.
void propagate_transforms(World& world);

// The world placement of `entity` computed from the transforms above it now (not the last propagation).
glm::mat4 world_matrix_now(const World& world, Entity entity);

// Re-parents `child` under `parent` and rewrites its `Transform` so that it stays where it is in the
// world. Refused (false) as `set_parent` refuses.
bool set_parent_in_place(World& world, Entity child, Entity parent);
// Makes `child` a root that stays where it is in the world.
void remove_parent_in_place(World& world, Entity child);

}  // namespace engine
