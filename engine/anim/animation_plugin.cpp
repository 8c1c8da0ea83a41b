#include "engine/anim/animation_plugin.hpp"

#include <span>

#include <glm/ext/quaternion_common.hpp>
#include <glm/common.hpp>
#include <vector>

#include "engine/anim/player.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/store.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/propagate.hpp"

namespace engine {

namespace {

// One playing clip of one player, resolved once per frame for all the nodes it drives.
struct ResolvedClip {
  const AnimationClip* clip = nullptr;
  float time = 0.0f;
  float weight = 1.0f;
};

// Indexed by the player entity's slot: a flat table is much cheaper than a map for a few hundred rigs.
struct Resolved {
  struct Range {
    Entity player;
    uint32_t first = 0;
    uint32_t count = 0;
  };
  std::vector<Range> by_slot;
  std::vector<ResolvedClip> clips;

  const Range* find(Entity player) const {
    if (player.index >= by_slot.size()) return nullptr;
    const Range& range = by_slot[player.index];
    return range.player == player && range.count > 0 ? &range : nullptr;
  }
};

const AnimationGraph* graph_of(const World& world, Entity player) {
  const auto* ref = world.get<AnimationGraphRef>(player);
  const auto* graphs = world.resource<AssetStore<AnimationGraph>>();
  return ref && graphs ? graphs->get(ref->handle) : nullptr;
}

const AnimationClip* clip_of(const World& world, const AnimationGraph& graph, AnimationNodeIndex node) {
  const auto* clips = world.resource<AssetStore<AnimationClip>>();
  if (!clips || node >= graph.nodes.size()) return nullptr;
  return clips->get(graph.nodes[node].clip);
}

Resolved resolve_players(World& world) {
  Resolved resolved;
  for (auto [entity, player] : world.query<Entity, const AnimationPlayer>()) {
    if (player.active().empty()) continue;
    const AnimationGraph* graph = graph_of(world, entity);
    if (!graph) continue;
    if (resolved.by_slot.size() <= entity.index) resolved.by_slot.resize(std::size_t{entity.index} + 1);
    Resolved::Range& range = resolved.by_slot[entity.index];
    range = {entity, static_cast<uint32_t>(resolved.clips.size()), 0};
    for (const ActiveAnimation& animation : player.active()) {
      const AnimationClip* clip = clip_of(world, *graph, animation.node);
      if (!clip) continue;
      resolved.clips.push_back({clip, sample_time(animation.elapsed, clip->duration, animation.repeat),
                                graph->effective_weight(animation.node)});
      ++range.count;
    }
  }
  return resolved;
}

// Weighted blend of the clips that animate one node; a property no clip touches keeps its value.
Transform blend(std::span<const ResolvedClip> clips, AnimationTargetId id, const Transform& current, bool& touched) {
  Transform out = current;
  if (clips.size() == 1) {
    // The common case needs no weighting.
    if (const AnimationTarget* target = clips[0].clip->find(id); target && clips[0].weight > 0.0f) {
      touched = true;
      apply_target(*target, clips[0].time, out);
    }
    return out;
  }
  float weight_t = 0.0f, weight_r = 0.0f, weight_s = 0.0f;
  for (const ResolvedClip& resolved : clips) {
    const AnimationTarget* target = resolved.clip->find(id);
    if (!target || !(resolved.weight > 0.0f)) continue;
    for (const AnimationCurve& curve : target->curves) {
      const glm::vec4 v = sample_curve(curve, resolved.time);
      touched = true;
      switch (curve.property) {
        case AnimatedProperty::Translation:
          weight_t += resolved.weight;
          out.translation = glm::mix(out.translation, glm::vec3(v), resolved.weight / weight_t);
          break;
        case AnimatedProperty::Rotation: {
          weight_r += resolved.weight;
          const glm::quat q(v.w, v.x, v.y, v.z);
          out.rotation = weight_r == resolved.weight ? q : glm::slerp(out.rotation, q, resolved.weight / weight_r);
          break;
        }
        case AnimatedProperty::Scale:
          weight_s += resolved.weight;
          out.scale = glm::mix(out.scale, glm::vec3(v), resolved.weight / weight_s);
          break;
      }
    }
  }
  return out;
}

}  // namespace

void advance_animations(World& world) {
  const auto* time = world.resource<Time>();
  const float delta = time ? time->delta_seconds : 0.0f;
  for (auto [entity, player] : world.query<Entity, AnimationPlayer>()) {
    if (player.read().active().empty()) continue;
    const AnimationGraph* graph = graph_of(world, entity);
    for (ActiveAnimation& animation : player->active()) {
      const AnimationClip* clip = graph ? clip_of(world, *graph, animation.node) : nullptr;
      if (!animation.paused && !animation.finished) animation.elapsed += delta * animation.speed;
      if (clip && !animation.repeat) animation.finished = animation.elapsed >= clip->duration;
    }
  }
}

void animate_targets(World& world) {
  const Resolved resolved = resolve_players(world);
  if (resolved.clips.empty()) return;
  const std::span<const ResolvedClip> all(resolved.clips);
  for (auto [node, transform] : world.query<const AnimatedNode, Transform>()) {
    const Resolved::Range* range = resolved.find(node.player);
    if (!range) continue;
    bool touched = false;
    const Transform posed = blend(all.subspan(range->first, range->count), node.id, transform.read(), touched);
    if (touched && posed != transform.read()) *transform = posed;
  }
}

void AnimationPlugin::build(App& app) {
  register_asset_type<AnimationClip>(app);
  register_asset_type<AnimationGraph>(app);
  app.add_systems(PostUpdate, chain(system<advance_animations>(), system<animate_targets>())
                                  .in_set<AnimationEvaluation>()
                                  .before<TransformPropagation>());
}

}  // namespace engine
