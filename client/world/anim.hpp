#pragma once
// What an actor animates with: its clips by slot and the controller state the animation systems keep on it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/anim/clip.hpp"
#include "engine/anim/graph.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"

namespace client {

enum class AnimSlot : uint8_t {
  Walk,
  Run,
  Attack,
  Idle,
  Seated,
  TwoHandedAttack,
  TwoHandedIdle,
  Gathering,
};

inline constexpr std::size_t ANIM_SLOT_COUNT = 8;
inline constexpr std::size_t ANIM_REQUIRED_SLOTS = 5;

using ClipHandle = engine::Handle<engine::AnimationClip>;

// Walk, run, attack, idle and seated always exist; the two-handed and gathering clips may be missing
// (mobs have none) and then borrow the attack or idle clip.
struct AnimClips {
  std::array<ClipHandle, ANIM_REQUIRED_SLOTS> required;
  std::array<std::optional<ClipHandle>, ANIM_SLOT_COUNT - ANIM_REQUIRED_SLOTS> optional;

  // The clip to play for a slot, with a missing optional clip replaced by the one it falls back to.
  ClipHandle clip(AnimSlot slot) const;
};

// The eight clips in slot order, all present.
AnimClips full_clip_set(const std::array<ClipHandle, ANIM_SLOT_COUNT>& clips);

// A mob kind's three clips: the first walks and runs, the second attacks, the third idles and sits.
AnimClips mob_clip_set(const std::array<ClipHandle, 3>& clips);

enum class AnimState : uint8_t {
  None,
  Idle,
  IdleTwoHanded,
  Walk,
  Run,
  Attack,
  Seated,
  Gathering,
};

struct AnimCtl {
  std::array<std::optional<engine::AnimationNodeIndex>, ANIM_SLOT_COUNT>
      nodes;                             // by slot, once the graph is built
  std::optional<engine::Entity> player;  // the animation player below the actor, once found
  float attack_until = 0.0f;             // elapsed seconds at which the running attack ends
  float gather_until = 0.0f;             // elapsed seconds until which another actor shows gathering
  bool attack_pending = false;
  AnimState state = AnimState::None;
};

}  // namespace client
