/*
 * Builds the clip sets of full characters and mobs, and resolves a slot to a clip that can be
 * played.
 */
#include "client/world/anim.hpp"

namespace client {

ClipHandle AnimClips::clip(AnimSlot slot) const {
  const auto index = static_cast<std::size_t>(slot);
  if (index < ANIM_REQUIRED_SLOTS) return required[index];
  // Optional slots count on from the required ones, so `TwoHandedAttack`, 5, reads entry 0.
  if (const auto& own = optional[index - ANIM_REQUIRED_SLOTS]) return *own;
  return slot == AnimSlot::TwoHandedIdle ? required[static_cast<std::size_t>(AnimSlot::Idle)]
                                         : required[static_cast<std::size_t>(AnimSlot::Attack)];
}

AnimClips full_clip_set(const std::array<ClipHandle, ANIM_SLOT_COUNT>& clips) {
  AnimClips set;
  for (std::size_t i = 0; i < ANIM_REQUIRED_SLOTS; ++i)
    set.required[i] = clips[i];
  for (std::size_t i = ANIM_REQUIRED_SLOTS; i < ANIM_SLOT_COUNT; ++i)
    set.optional[i - ANIM_REQUIRED_SLOTS] = clips[i];
  return set;
}

AnimClips mob_clip_set(const std::array<ClipHandle, 3>& clips) {
  AnimClips set;
  // In slot order: walk, run, attack, idle, seated. The optional clips stay empty.
  set.required = {clips[0], clips[0], clips[1], clips[2], clips[2]};
  return set;
}

}  // namespace client
