#pragma once
// Where the player's own character stands, for the reach checks of the HUD.

#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "client/app/state.hpp"
#include "client/world/entities.hpp"
#include "client/world/targets.hpp"
#include "engine/ecs/query.hpp"

namespace client {

struct LocalPos {
  std::string key;         // the own character's key
  glm::vec2 ground{0.0f};  // (x, z) of its actor's target position
};

// None until the own actor is spawned, even while the snapshot already holds the character.
std::optional<LocalPos> local_pos(const Session& session,
                                  const engine::Query<const EntityId, const RenderTarget>& actors);

}  // namespace client
