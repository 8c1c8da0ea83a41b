/*
 * Finds the own character's actor by the session's key and reduces its position to the ground
 * plane.
 */
#include "client/ui/hud/slots/local_pos.hpp"

namespace client {

std::optional<LocalPos> local_pos(const Session& session,
                                  const engine::Query<const EntityId, const RenderTarget>& actors) {
  std::string key = session.char_key();
  const auto position = character_position(actors, key);
  if (!position) return std::nullopt;
  // The key is moved only now, after the lookup has used it.
  return LocalPos{std::move(key), {position->x, position->z}};
}

}  // namespace client
