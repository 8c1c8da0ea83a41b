#pragma once
// Eases every actor towards the position and facing the snapshots give it: at the server's walking or
// running speed, faster when it lags behind, and at once when it is too far off to walk there.

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "client/app/state.hpp"
#include "client/world/entities.hpp"
#include "client/world/targets.hpp"
#include "engine/app/system_param.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/system_local.hpp"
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
// The same with the present yaw already known and the frame's turn fraction 1 - e^(-YAW_RATE dt).
glm::quat turned_facing(const glm::quat& rotation, float current_yaw, float target_yaw, float fraction);

// The yaw last read from each actor's rotation, by entity index: a resting actor keeps the same
// quaternion frame after frame, so its yaw need not be taken apart again.
struct YawMemo {
  struct Entry {
    engine::Entity entity;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;
  };
  std::vector<Entry> entries;
};

// `yaw_of(rotation)`, read from the memo when the entity's rotation is the one it last saw.
float remembered_yaw(YawMemo& memo, engine::Entity entity, const glm::quat& rotation);

// Corpses are left to the corpse systems.
void lerp_to_target(engine::Query<engine::Entity, engine::Transform, const RenderTarget, const YawTarget,
                                  const EntityId, engine::Optional<const Moving>>
                        actors,
                    engine::Resource<const engine::Time> time, engine::Resource<const WorldState> world,
                    engine::SystemLocal<YawMemo> yaws);

}  // namespace client
