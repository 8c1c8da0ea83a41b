#pragma once
// Eases every actor towards the position and facing the snapshots give it: at the server's walking or
// running speed, faster when it lags behind, and at once when it is too far off to walk there.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "client/app/state.hpp"
#include "client/world/entities.hpp"
#include "client/world/targets.hpp"
#include "engine/app/system_param.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

namespace client {

inline constexpr float SNAP_DISTANCE = 2.5f;
inline constexpr float REST_DISTANCE = 0.0001f;
inline constexpr float CATCH_UP_START = 0.5f;
inline constexpr float CATCH_UP_SLOPE = 8.0f;
inline constexpr float CATCH_UP_CAP = 2.5f;
inline constexpr float MOB_SPEED = 1.0f;
inline constexpr float YAW_RATE = 12.0f;

// The speed an actor walks at when it is not lagging behind.
float base_speed(const EntityId& id, const Moving* moving, float run_speed, float walk_speed);

// Raised with the distance beyond the catch-up start, up to the cap.
float catch_up_speed(float distance, float base);

// One frame's move towards the target: a jump beyond the snap distance, else a walk that never passes it.
// A speed that is not positive or not a number leaves the actor where it is.
glm::vec3 step_towards(glm::vec3 at, glm::vec3 target, float base, float dt);

// The yaw of a rotation applied as yaw about Y, then pitch about X, then roll about Z.
float yaw_of(const glm::quat& rotation);

// One frame's turn towards the target yaw, the short way round; pitch and roll are dropped.
glm::quat eased_facing(const glm::quat& rotation, float target_yaw, float dt);

// Corpses are left to the corpse systems.
void lerp_to_target(engine::Query<engine::Transform, const RenderTarget, const YawTarget, const EntityId,
                                  engine::Optional<const Moving>>
                        actors,
                    engine::Resource<const engine::Time> time, engine::Resource<const WorldState> world);

}  // namespace client
