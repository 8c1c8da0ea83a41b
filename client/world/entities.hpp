#pragma once
// The typed key by which the client knows every object of the game world that the server names, the
// marker of everything that belongs to one stay in the world, and the small state actors carry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <glm/vec3.hpp>

#include "client/world/targets.hpp"
#include "engine/ecs/query.hpp"
#include "shared/kinds.hpp"

namespace client {

// On every entity of the game world; all of them are despawned when Game is left.
struct GameEntity {};

struct EntityId {
  struct Player {
    std::string key;  // the character key of the snapshot's characters map
    bool operator==(const Player&) const = default;
  };
  struct Mob {
    uint32_t id = 0;
    bool operator==(const Mob&) const = default;
  };
  struct Npc {
    std::string id;
    bool operator==(const Npc&) const = default;
  };
  // A tree or boulder tile; made only by picking, never an entity's component.
  struct Node {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Node&) const = default;
  };
  struct House {
    int32_t tx = 0;  // anchor tile
    int32_t ty = 0;
    bool operator==(const House&) const = default;
  };
  struct TradeChest {
    bool operator==(const TradeChest&) const = default;
  };
  struct Corpse {
    uint32_t id = 0;
    bool operator==(const Corpse&) const = default;
  };

  std::variant<Player, Mob, Npc, Node, House, TradeChest, Corpse> value;

  bool operator==(const EntityId&) const = default;
};

// What picking stores and sends for a key; houses and the trade chest are no target.
struct TargetRef {
  shared::TargetType type = shared::TargetType::None;
  std::string id;  // "17", "-3,12", the key as it is

  bool operator==(const TargetRef&) const = default;
};

std::optional<TargetRef> target_of(const EntityId& id);

struct EntityIdHash {
  std::size_t operator()(const EntityId& id) const noexcept;
};

// The walking state of an actor with clips, from how its server position changes.
struct Moving {
  float still_secs = 0.0f;  // since the server position last changed
  bool moving = false;
  bool running = true;  // until the server says the actor walks
};

// Characters only: the server's seated flag.
struct Seated {
  bool seated = false;
};

// The player's own character, decided when it is spawned.
struct LocalPlayer {};

// A fresh corpse falling over; removed when the fall is done.
struct CorpseTumble {
  float progress = 0.0f;  // 0 to 1
};

// The ground height a corpse's lowest point is held at.
struct CorpseGround {
  float ground_y = 0.0f;
};

// Where the character with this key stands: the target of the first Player key equal to it, in query order.
std::optional<glm::vec3> character_position(const engine::Query<const EntityId, const RenderTarget>& objects,
                                            std::string_view key);

}  // namespace client
