/*
 * Turns the typed key of a world object into what the rest of the client needs from it: a target
 * for picking, a hash for keyed containers, and the position of a character. The first two visit
 * the key's variant with one overload per kind, so a new kind does not compile until both handle
 * it. The position lookup scans a query instead and keeps no index.
 */
#include "client/world/entities.hpp"

#include <fmt/format.h>

#include <functional>

namespace client {

// Numeric ids become decimal text and tile coordinates are joined by a comma, while player and NPC
// keys pass through unchanged.
std::optional<TargetRef> target_of(const EntityId& id) {
  using shared::TargetType;
  struct Visit {
    std::optional<TargetRef> operator()(const EntityId::Player& p) const {
      return TargetRef{TargetType::Player, p.key};
    }
    std::optional<TargetRef> operator()(const EntityId::Mob& m) const {
      return TargetRef{TargetType::Mob, fmt::format("{}", m.id)};
    }
    std::optional<TargetRef> operator()(const EntityId::Npc& n) const {
      return TargetRef{TargetType::Npc, n.id};
    }
    std::optional<TargetRef> operator()(const EntityId::Node& n) const {
      return TargetRef{TargetType::Node, fmt::format("{},{}", n.x, n.y)};
    }
    // Both are valid keys that cannot be targeted, so callers must handle an empty result.
    std::optional<TargetRef> operator()(const EntityId::House&) const { return std::nullopt; }
    std::optional<TargetRef> operator()(const EntityId::TradeChest&) const { return std::nullopt; }
    std::optional<TargetRef> operator()(const EntityId::Corpse& c) const {
      return TargetRef{TargetType::Corpse, fmt::format("{}", c.id)};
    }
  };
  return std::visit(Visit{}, id.value);
}

std::size_t EntityIdHash::operator()(const EntityId& id) const noexcept {
  // Packs two coordinates into one word. The casts to unsigned matter: a negative b would
  // otherwise sign-extend and overwrite the half that holds a.
  const auto pair = [](int32_t a, int32_t b) {
    return std::hash<uint64_t>{}((uint64_t{static_cast<uint32_t>(a)} << 32) | static_cast<uint32_t>(b));
  };
  struct Visit {
    decltype(pair)& tile;
    std::size_t operator()(const EntityId::Player& p) const { return std::hash<std::string>{}(p.key); }
    std::size_t operator()(const EntityId::Mob& m) const { return std::hash<uint32_t>{}(m.id); }
    std::size_t operator()(const EntityId::Npc& n) const { return std::hash<std::string>{}(n.id); }
    std::size_t operator()(const EntityId::Node& n) const { return tile(n.x, n.y); }
    std::size_t operator()(const EntityId::House& h) const { return tile(h.tx, h.ty); }
    // All chest keys are equal, so a constant suffices and the kind index alone sets the hash.
    std::size_t operator()(const EntityId::TradeChest&) const { return 0; }
    std::size_t operator()(const EntityId::Corpse& c) const { return std::hash<uint32_t>{}(c.id); }
  };
  const std::size_t payload = std::visit(Visit{pair}, id.value);
  // The variant comes first, so equal payloads of different kinds still spread.
  return payload ^ (id.value.index() * 0x9e3779b97f4a7c15ull + 0x7f4a7c15ull);
}

std::optional<glm::vec3> character_position(const engine::Query<const EntityId, const RenderTarget>& objects,
                                            std::string_view key) {
  for (auto [id, target] : objects) {
    // Null for every other kind, which the test below skips.
    const auto* player = std::get_if<EntityId::Player>(&id.value);
    if (player && player->key == key) return target.position;
  }
  return std::nullopt;
}

}  // namespace client
