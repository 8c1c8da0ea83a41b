#pragma once
// Effect events: how the dispatcher tells the effects and the attack animations that an attack, a heal or
// a gain of experience happened. Each reader sees each event once.

#include <cstdint>
#include <string>
#include <variant>

#include "engine/app/app.hpp"
#include "shared/kinds.hpp"
#include "shared/snapshot.hpp"

namespace client {

struct FxEvent {
  // With a target type of Node it is a gathering swing at a tree or boulder.
  struct Attack {
    std::string attacker_id;
    shared::Vec2 attacker_pos;
    shared::Vec2 target_pos;
    int32_t damage = 0;
    shared::TargetType attacker_type = shared::TargetType::None;
    shared::TargetType target_type = shared::TargetType::None;
  };
  struct Heal {
    shared::Vec2 target_pos;
    int32_t amount = 0;
  };
  struct Xp {
    shared::Vec2 target_pos;
    int32_t amount = 0;
  };

  std::variant<Attack, Heal, Xp> value;
};

// Registers `FxEvent` before any writer or reader runs.
struct EffectsPlugin final : engine::Plugin {
  void build(engine::App& app) override;
};

}  // namespace client
