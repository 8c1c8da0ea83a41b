#pragma once
// Makes the scene's actors match the latest world snapshot: one entity per character, mob, NPC, corpse and
// placed house, spawned when its key is first met, given its new targets on every run, and despawned
// with everything below it once its key has left the snapshot.

#include <cstdint>
#include <optional>
#include <vector>

#include "client/app/state.hpp"
#include "client/world/actor_index.hpp"
#include "client/world/assets.hpp"
#include "client/world/entities.hpp"
#include "client/world/targets.hpp"
#include "engine/app/system_param.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

namespace client {

inline constexpr float HERO_SCALE = 1.14f;
inline constexpr float MOB_SCALE = 1.0f;
inline constexpr float HOUSE_SCALE = 1.0f;
inline constexpr float CORPSE_SCALE = 0.9f;

// Every actor the sync owns; the trade chest has no YawTarget and so stays outside.
using ActorQuery = engine::Query<engine::Entity, const EntityId, RenderTarget, YawTarget,
                                 const engine::Transform, engine::Optional<Moving>, engine::Optional<Seated>>;

// What the last sync left, so that a frame without news (the same snapshot, session and assets, no actor
// come, gone or edited by others) only ages the walking state of the actors it refreshed, and a frame with
// a new snapshot but the same actors looks their keys up without hashing them all again.
struct SyncMemo {
  struct Actor {
    engine::Entity entity;
    bool refreshed = false;
    std::optional<bool> running;
  };
  std::vector<Actor> actors;  // in the actor query's order, which holds while the layouts below do
  ActorIndex index{0};        // over the actors' own keys, which stay put while the layouts do
  uint64_t id_layout = 0, target_layout = 0, yaw_layout = 0, transform_layout = 0;
  bool shared_keys = false;  // two actors carry one key
  bool keyed = false;        // the index and layouts are those of the last run
  bool valid = false;        // the last run was a full one
};

// The pools whose layouts decide which actors the query visits, and change filters on what only the sync
// writes.
using ActorIdNews = engine::Query<engine::Changed<EntityId>>;
using ActorTargetNews = engine::Query<engine::Changed<RenderTarget>>;
using ActorYawNews = engine::Query<engine::Changed<YawTarget>>;
using ActorSeatNews = engine::Query<engine::Changed<Seated>>;

void sync_entities(engine::Deferred commands, engine::Resource<const WorldState> world,
                   engine::Resource<const Session> session,
                   engine::OptionalResource<const WorldAssets> assets,
                   engine::Resource<const engine::Time> time, ActorQuery actors, ActorIdNews id_news,
                   ActorTargetNews target_news, ActorYawNews yaw_news, ActorSeatNews seat_news,
                   engine::Query<const engine::Transform> transforms, engine::SystemLocal<SyncMemo> memo);

// A corpse that appears already dead: turned by its yaw, then laid on its back.
glm::quat lying_rotation(float yaw);

}  // namespace client
