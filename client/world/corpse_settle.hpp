#pragma once
// Fresh corpses tip over onto their backs; every corpse is held with its lowest mesh point on the ground,
// whatever its pose.

#include <glm/gtc/quaternion.hpp>

#include <vector>

#include "client/world/entities.hpp"
#include "client/world/targets.hpp"
#include "engine/app/system_param.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/removed.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/scene/aabb.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

namespace client {

inline constexpr float CORPSE_FALL_SECS = 0.45f;

// The pose of a corpse that has fallen this far (0 upright, 1 lying), eased out.
glm::quat tumble_rotation(float yaw, float progress);

void corpse_tumble_system(
    engine::Deferred commands, engine::Resource<const engine::Time> time,
    engine::Query<engine::Entity, CorpseTumble, const YawTarget, engine::Transform> corpses);

// What the grounding keeps between frames: per corpse (by entity slot) the meshes below it, gathered again
// only when some hierarchy or box in the world changes, and whether it lay still on the ground last frame.
struct CorpseGroundScratch {
  struct Corpse {
    engine::Entity entity;
    std::vector<engine::Entity> meshes;
    bool gathered = false;
    bool settled = false;  // grounded, with nothing under it moved since
  };
  std::vector<Corpse> by_slot;
  std::vector<engine::Entity> stack;
};

// Reads last frame's world transforms, so the correction settles in one frame once the pose holds still.
// A corpse that lies settled is left alone until one of its meshes moves or its ground height changes.
void corpse_ground_system(
    engine::Query<engine::Entity, engine::Transform, const CorpseGround, const engine::Children> corpses,
    engine::Query<const engine::Children> children,
    engine::Query<const engine::Aabb, const engine::WorldTransform> boxes,
    engine::Query<engine::Entity, engine::With<engine::Aabb>> meshes,
    engine::Query<engine::Entity, engine::Changed<engine::WorldTransform>> moved,
    engine::Query<engine::Entity, engine::Changed<CorpseGround>> regrounded,
    engine::Query<engine::Entity, engine::Changed<engine::Children>> regrouped,
    engine::Query<engine::Entity, engine::Changed<engine::Aabb>> reboxed,
    engine::Removed<engine::Children> ungrouped, engine::Removed<engine::Aabb> unboxed,
    engine::Removed<engine::WorldTransform> unplaced, engine::SystemLocal<CorpseGroundScratch> scratch);

}  // namespace client
