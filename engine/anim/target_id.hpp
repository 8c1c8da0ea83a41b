#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/ecs/entity.hpp"

namespace engine {

// Names an animated node by the path of node names from its animation player down to it (the player's
// own node has the empty path). Two files whose rigs use the same node names give the same ids, so a
// clip from one drives the rig of the other.
struct AnimationTargetId {
  uint64_t value = 0;

  friend constexpr bool operator==(AnimationTargetId, AnimationTargetId) = default;
  friend constexpr auto operator<=>(AnimationTargetId, AnimationTargetId) = default;
};

AnimationTargetId target_id_from_path(std::span<const std::string> names_below_player);
// The id one step further down: the path of `parent` followed by `name`.
AnimationTargetId child_target_id(AnimationTargetId parent, std::string_view name);
// The id's debug text form ("AnimationTargetId(0x…)").
std::string to_string(AnimationTargetId id);

// On every node of an animated hierarchy: its id and the entity carrying the player that drives it.
struct AnimatedNode {
  AnimationTargetId id;
  Entity player;
};

}  // namespace engine

template <>
struct std::hash<engine::AnimationTargetId> {
  std::size_t operator()(engine::AnimationTargetId id) const noexcept {
    return std::hash<uint64_t>{}(id.value);
  }
};
