/*
 * Each frame lerp_to_target takes an actor's base speed, steps its position, looks up its present
 * yaw in the memo and turns it by a fraction shared by all actors. The Transform is written only
 * if position or rotation came out different. The memo lives between runs and spares resting
 * actors the arctangent.
 */
#include "client/world/motion.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace client {
namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TWO_PI = 2.0f * PI;

glm::quat yawed(float yaw) {
  return glm::angleAxis(yaw, glm::vec3{0.0f, 1.0f, 0.0f});
}

// Exact zeros are enough: a rotation built by `yawed` has x and z of exactly zero.
bool is_pure_yaw(const glm::quat& q) {
  return q.x == 0.0f && q.z == 0.0f;
}

}  // namespace

// An actor without Moving counts as running; a mob's speed ignores both server speeds.
float base_speed(const EntityId& id, const Moving* moving, float run_speed, float walk_speed) {
  if (std::holds_alternative<EntityId::Mob>(id.value)) return MOB_SPEED;
  return moving && !moving->running ? walk_speed : run_speed;
}

float catch_up_speed(float distance, float base) {
  if (distance <= CATCH_UP_START) return base;
  // With base 4, a distance of 1.0 gives 0.5 * 8 + 4 = 8, and from 1.25 on the cap of 10 holds. At
  // the start distance the sum equals base, so the speed does not jump.
  return std::min((distance - CATCH_UP_START) * CATCH_UP_SLOPE + base, CATCH_UP_CAP * base);
}

glm::vec3 step_towards(glm::vec3 at, glm::vec3 target, float base, float dt) {
  const float distance = glm::distance(at, target);
  if (distance > SNAP_DISTANCE) return target;
  // Also keeps the division below from a zero distance, and a NaN distance ends here.
  if (!(distance > REST_DISTANCE)) return at;
  // The share of the remaining way covered this frame: at distance 0.05, base 4 and dt 0.016 it is
  // 1.28, so the actor lands exactly on the target.
  const float step = catch_up_speed(distance, base) * dt / distance;
  // Written so that NaN fails both tests: an empty snapshot's zero speeds make the actor wait for the snap.
  if (!(step > 0.0f)) return at;
  if (!(step < 1.0f)) return target;
  return at + (target - at) * step;
}

float yaw_of(const glm::quat& q) {
  // Row 0 and row 2 of the third column of Ry * Rx * Rz: sin(yaw) cos(pitch) and cos(yaw) cos(pitch).
  return std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}

glm::quat turned_facing(const glm::quat& rotation, float current, float target_yaw, float fraction) {
  float diff = target_yaw - current;
  if (!std::isfinite(diff)) return rotation;
  // From 3.0 to -3.0 the difference of -6 becomes about +0.283, so the turn crosses pi instead of
  // going all the way back.
  if (std::fabs(diff) > PI) diff = std::remainder(diff, TWO_PI);  // into [-pi, pi]
  const float turned = current + diff * fraction;
  // A settled facing keeps its quaternion, so a resting actor is not rewritten every frame.
  if (turned == current && is_pure_yaw(rotation)) return rotation;
  return yawed(turned);
}

glm::quat eased_facing(const glm::quat& rotation, float target_yaw, float dt) {
  // The exponential makes the turn independent of frame rate: two frames of dt / 2 leave the same
  // remaining angle as one of dt.
  return turned_facing(rotation, yaw_of(rotation), target_yaw, 1.0f - std::exp(-YAW_RATE * dt));
}

float remembered_yaw(YawMemo& memo, engine::Entity entity, const glm::quat& rotation) {
  if (entity.index >= memo.entries.size()) memo.entries.resize(entity.index + 1);
  YawMemo::Entry& entry = memo.entries[entity.index];
  // The entity test catches an index reused by another entity, the rotation test a facing changed
  // since the last look.
  if (entry.entity != entity || entry.rotation != rotation) entry = {entity, rotation, yaw_of(rotation)};
  return entry.yaw;
}

void lerp_to_target(engine::Query<engine::Entity, engine::Transform, const RenderTarget, const YawTarget,
                                  const EntityId, engine::Optional<const Moving>>
                        actors,
                    engine::Resource<const engine::Time> time, engine::Resource<const WorldState> world,
                    engine::SystemLocal<YawMemo> yaws) {
  const float dt = time->delta_seconds;
  const float run = world->snapshot.move_run_speed;
  const float walk = world->snapshot.move_walk_speed;
  const float fraction = 1.0f - std::exp(-YAW_RATE * dt);
  for (auto [entity, transform, target, yaw, id, moving] : actors) {
    if (std::holds_alternative<EntityId::Corpse>(id.value)) continue;
    const engine::Transform& now = transform.read();
    const glm::vec3 at =
        step_towards(now.translation, target.position, base_speed(id, moving, run, walk), dt);
    const float current = remembered_yaw(*yaws, entity, now.rotation);
    const glm::quat facing = turned_facing(now.rotation, current, yaw.yaw, fraction);
    if (at == now.translation && facing == now.rotation) continue;
    engine::Transform& moved = transform.write();
    moved.translation = at;
    moved.rotation = facing;
  }
}

}  // namespace client
