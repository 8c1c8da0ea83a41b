#include "client/world/corpse_settle.hpp"

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/log/event.hpp"

namespace client {
namespace {

constexpr float FALL_ANGLE = -std::numbers::pi_v<float> / 2.0f;
// Closer than this is the rounding of the placements, which would otherwise lift and drop a corpse by a
// float step every frame.
constexpr float GROUNDED_WITHIN = 1e-5f;

// The lowest world height of a local box's eight corners under an affine placement: each corner's height
// is the centre's plus or minus each half extent times its axis's height gain, so the minimum takes the
// minus sign wherever the gain is positive.
float lowest_corner(const engine::Aabb& box, const glm::mat4& m) {
  const glm::vec3 centre = box.center();
  const glm::vec3 half = box.half_extents();
  const glm::vec3 gain{m[0][1], m[1][1], m[2][1]};
  return m[3][1] + glm::dot(gain, centre) - glm::dot(glm::abs(gain), half);
}

}  // namespace

glm::quat tumble_rotation(float yaw, float progress) {
  const float left = 1.0f - progress;
  const float eased = 1.0f - left * left * left;
  return glm::angleAxis(yaw, glm::vec3{0.0f, 1.0f, 0.0f}) *
         glm::angleAxis(FALL_ANGLE * eased, glm::vec3{1.0f, 0.0f, 0.0f});
}

void corpse_tumble_system(
    engine::Deferred commands, engine::Resource<const engine::Time> time,
    engine::Query<engine::Entity, CorpseTumble, const YawTarget, engine::Transform> corpses) {
  const float dt = time->delta_seconds;
  for (auto [entity, tumble, yaw, transform] : corpses) {
    const float progress = std::min(tumble.read().progress + dt / CORPSE_FALL_SECS, 1.0f);
    if (progress != tumble.read().progress) tumble->progress = progress;
    const glm::quat rotation = tumble_rotation(yaw.yaw, progress);
    if (rotation != transform.read().rotation) transform->rotation = rotation;
    if (progress < 1.0f) continue;
    commands.add([entity](engine::World& world) {
      if (!world.remove<CorpseTumble>(entity))
        engine::log::warn("client::world", "a fallen corpse was gone before its fall could end");
    });
  }
}

void corpse_ground_system(
    engine::Query<engine::Entity, engine::Transform, const CorpseGround, const engine::Children> corpses,
    engine::Query<const engine::Children> children,
    engine::Query<const engine::Aabb, const engine::WorldTransform> boxes,
    engine::Query<engine::Entity, engine::With<engine::Aabb>> meshes,
    engine::Query<engine::Entity, engine::Changed<engine::WorldTransform>> moved,
    engine::Query<engine::Entity, engine::Changed<CorpseGround>> regrounded,
    engine::Query<engine::Entity, engine::Changed<engine::Children>> regrouped,
    engine::Query<engine::Entity, engine::Changed<engine::Aabb>> reboxed,
    engine::Removed<engine::Children> ungrouped, engine::Removed<engine::Aabb> unboxed,
    engine::Removed<engine::WorldTransform> unplaced, engine::SystemLocal<CorpseGroundScratch> scratch) {
  // Any regrouping or box change anywhere may have been under a corpse; such frames are rare, so every
  // corpse simply gathers its meshes again.
  const bool regather =
      !regrouped.empty() || !reboxed.empty() || !ungrouped.empty() || !unboxed.empty() || !unplaced.empty();
  std::vector<engine::Entity>& stack = scratch->stack;
  for (auto [entity, transform, ground, kids] : corpses) {
    if (entity.index >= scratch->by_slot.size()) scratch->by_slot.resize(std::size_t{entity.index} + 1);
    CorpseGroundScratch::Corpse& corpse = scratch->by_slot[entity.index];
    if (corpse.entity != entity || regather) {
      corpse.entity = entity;
      corpse.gathered = false;
    }
    if (!corpse.gathered) {
      corpse.meshes.clear();
      stack.assign(kids.entities.begin(), kids.entities.end());
      while (!stack.empty()) {
        const engine::Entity next = stack.back();
        stack.pop_back();
        if (meshes.contains(next)) corpse.meshes.push_back(next);
        if (auto below = children.get(next)) {
          const auto& [grand] = *below;
          stack.insert(stack.end(), grand.entities.begin(), grand.entities.end());
        }
      }
      corpse.gathered = true;
      corpse.settled = false;
    }
    if (corpse.settled && !regrounded.contains(entity) &&
        std::none_of(corpse.meshes.begin(), corpse.meshes.end(),
                     [&](engine::Entity mesh) { return moved.contains(mesh); }))
      continue;
    float lowest = std::numeric_limits<float>::max();
    for (const engine::Entity mesh : corpse.meshes) {
      if (auto box = boxes.get(mesh)) {
        const auto& [aabb, placed] = *box;
        lowest = std::min(lowest, lowest_corner(aabb, placed.matrix));
      }
    }
    corpse.settled = false;
    if (!(lowest < std::numeric_limits<float>::max())) continue;  // meshes not loaded yet
    const float correction = ground.ground_y - lowest;
    if (std::abs(correction) > GROUNDED_WITHIN)
      transform->translation.y += correction;
    else
      corpse.settled = true;
  }
}

}  // namespace client
