#pragma once
// Fresh corpses tip over onto their backs; every corpse is held with its lowest mesh point on the ground,
// whatever its pose.

#include <glm/gtc/quaternion.hpp>

#include "client/world/entities.hpp"
#include "client/world/targets.hpp"
#include "engine/app/system_param.hpp"
#include "engine/ecs/hierarchy.hpp"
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

// Reads last frame's world transforms, so the correction settles in one frame once the pose holds still.
void corpse_ground_system(
    engine::Query<engine::Transform, const CorpseGround, const engine::Children> corpses,
    engine::Query<const engine::Children> children,
    engine::Query<const engine::Aabb, const engine::WorldTransform> boxes);

}  // namespace client
