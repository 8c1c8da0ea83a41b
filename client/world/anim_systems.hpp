#pragma once
// The animation state machine of every animated model, and the attack events that start its one-shots.

#include "client/app/state.hpp"
#include "client/fx/effects.hpp"
#include "client/world/anim.hpp"
#include "client/world/entities.hpp"
#include "client/world/weapon.hpp"
#include "engine/anim/graph.hpp"
#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/time/time.hpp"

namespace client {

// Holds `animate_walks`; the rig overlay freezes poses after it.
struct AnimSystems {};

inline constexpr float ATTACK_CLIP_SECS = 0.45f;
inline constexpr float GATHER_SWING_SECS = 2.5f;

using AnimActorQuery =
    engine::Query<engine::Entity, AnimCtl, const AnimClips, const Moving, engine::Optional<const Seated>,
                  engine::Optional<const TwoHanded>, engine::Optional<const LocalPlayer>>;

void animate_walks(engine::Deferred commands,
                   engine::Resource<engine::AssetStore<engine::AnimationGraph>> graphs,
                   engine::Query<const engine::Children> children,
                   engine::Query<engine::AnimationPlayer> players, AnimActorQuery actors,
                   engine::OptionalResource<const GatherProgress> gather,
                   engine::Resource<const engine::Time> time);

void trigger_attack_anims(engine::Receive<FxEvent> events,
                          engine::Query<const EntityId, AnimCtl, engine::Optional<const LocalPlayer>> actors,
                          engine::Resource<const engine::Time> time);

// The actor an attack event's attacker names; none for an id that does not parse or a type that never
// attacks.
std::optional<EntityId> attacker_key(shared::TargetType type, std::string_view id);

}  // namespace client
