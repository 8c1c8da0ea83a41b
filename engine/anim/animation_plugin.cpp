/*
 * Moves the clocks of playing clips forward and writes the sampled poses into the transforms of
 * the animated nodes. One system advances the clocks, the next poses, and both run before
 * transforms are propagated. Posing rests on bindings kept between runs: per player its nodes, the
 * channel each clip has for each node, the clip weights and where the transforms lie. These are
 * rebuilt when nodes, clips or the graph change, so an ordinary frame goes straight to sampling.
 * Players are posed in pieces that may run side by side, and what each piece notes is merged
 * afterwards.
 */
#include "engine/anim/animation_plugin.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include <glm/common.hpp>
#include <glm/ext/quaternion_common.hpp>

#include "engine/anim/player.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/store.hpp"
#include "engine/assets/store_lookup.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/propagate.hpp"

namespace engine {

namespace {

using PlayingClip = AnimationBindings::PlayingClip;

const AnimationGraph* graph_of(StoreLookup<AnimationGraph>& graphs, const AnimationGraphRef* ref) {
  return ref ? graphs.get(ref->handle) : nullptr;
}

const AnimationClip* clip_of(StoreLookup<AnimationClip>& clips, const AnimationGraph& graph,
                             AnimationNodeIndex node) {
  return node < graph.nodes.size() ? clips.get(graph.nodes[node].clip) : nullptr;
}

// Null for an index past the clip's targets. Callers rely on this for `Player::none`, which marks
// a node the clip has no channel for and so must lie beyond any real target.
const AnimationTarget* channel(const AnimationClip& clip, uint32_t index) {
  return index < clip.targets.size() ? &clip.targets[index] : nullptr;
}

// Weighted blend of the clips that animate one node; a property no clip touches keeps its value.
// `channels` holds, per playing clip, its channel for the node.
Transform blend(std::span<const PlayingClip> clips, std::span<const uint32_t> channels,
                const Transform& current, bool& touched) {
  Transform out = current;
  if (clips.size() == 1) {
    // The common case needs no weighting.
    if (const AnimationTarget* target = channel(*clips[0].clip, channels[0]);
        target && clips[0].weight > 0.0f) {
      touched = true;
      apply_target(*target, clips[0].time, out);
    }
    return out;
  }
  // Running weighted means, one sum per property because clips may animate different ones. The
  // first clip gets factor 1, which removes the old value, and weights need not add up to 1. With
  // weights 1, 1, 2 and values 0, 4, 8 the factors are 1, 1/2, 1/2 and the result goes 0, 2, 5,
  // which is (0 + 4 + 16) / 4.
  float weight_t = 0.0f, weight_r = 0.0f, weight_s = 0.0f;
  for (std::size_t c = 0; c < clips.size(); ++c) {
    const PlayingClip& playing = clips[c];
    const AnimationTarget* target = channel(*playing.clip, channels[c]);
    // A zero weight on the first clip would make the factor 0 / 0. Written as a negated
    // comparison, the test turns away NaN as well.
    if (!target || !(playing.weight > 0.0f)) continue;
    for (const AnimationCurve& curve : target->curves) {
      const glm::vec4 v = sample_curve(curve, playing.time);
      touched = true;
      switch (curve.property) {
        case AnimatedProperty::Translation:
          weight_t += playing.weight;
          out.translation = glm::mix(out.translation, glm::vec3(v), playing.weight / weight_t);
          break;
        case AnimatedProperty::Rotation: {
          weight_r += playing.weight;
          const glm::quat q(v.w, v.x, v.y, v.z);
          // Equal sums mean that no earlier rotation counts, so the sample is taken as it is; a
          // slerp from the old rotation could return it with its sign flipped.
          out.rotation =
              weight_r == playing.weight ? q : glm::slerp(out.rotation, q, playing.weight / weight_r);
          break;
        }
        case AnimatedProperty::Scale:
          weight_s += playing.weight;
          out.scale = glm::mix(out.scale, glm::vec3(v), playing.weight / weight_s);
          break;
      }
    }
  }
  return out;
}

// Slots go by entity index, and an index can pass to another entity; the full comparison then
// starts a fresh binding instead of handing over the old player's nodes. Growing the table can
// move it, so a reference from an earlier call must not be held across this one.
AnimationBindings::Player& binding_for(AnimationBindings& bindings, Entity player) {
  if (player.index >= bindings.by_slot.size()) bindings.by_slot.resize(std::size_t{player.index} + 1);
  AnimationBindings::Player& binding = bindings.by_slot[player.index];
  if (binding.player != player) {
    binding = AnimationBindings::Player{};
    binding.player = player;
  }
  return binding;
}

// Marks the bindings of the players a node belonged to and now belongs to as needing their node lists.
void node_moved(AnimationBindings& bindings, Entity node, Entity new_owner) {
  // The former owner comes from `owner_of_node`, since the node's component may be gone or already
  // name its new player. The slot must still belong to that owner, or another player would be
  // marked.
  if (node.index < bindings.owner_of_node.size()) {
    const Entity old = bindings.owner_of_node[node.index];
    if (old.index < bindings.by_slot.size() && bindings.by_slot[old.index].player == old) {
      bindings.by_slot[old.index].nodes_stale = true;
    }
  }
  if (!new_owner.is_null()) binding_for(bindings, new_owner).nodes_stale = true;
}

// Channel lookup by id, once per node and clip: clips are searched only when the binding is built.
void bind_channels(AnimationBindings::Player& binding, std::span<const PlayingClip> clips) {
  // One row per node, one column per playing clip: with 3 clips, node 2 and clip 1 meet at 2 * 3 +
  // 1 = 7. Blending later takes a node's row as one span.
  binding.channels.assign(binding.nodes.size() * clips.size(), AnimationBindings::Player::none);
  for (std::size_t c = 0; c < clips.size(); ++c) {
    const auto& targets = clips[c].clip->targets;
    for (std::size_t n = 0; n < binding.nodes.size(); ++n) {
      for (std::size_t t = 0; t < targets.size(); ++t) {
        if (targets[t].id == binding.ids[n]) {
          binding.channels[n * clips.size() + c] = static_cast<uint32_t>(t);
          break;
        }
      }
    }
  }
}

// Sorts every node by what the playing clips (with their weights) do to it; see `NodePose`.
void classify_nodes(AnimationBindings::Player& binding, std::span<const PlayingClip> clips) {
  using NodePose = AnimationBindings::Player::NodePose;
  const std::size_t count = clips.size();
  binding.poses.assign(binding.nodes.size(), NodePose::Varies);
  for (std::size_t n = 0; n < binding.nodes.size(); ++n) {
    bool touched = false;
    // Fixed needs a single playing clip whose curves for the node are all constant; with two clips
    // a touched node counts as Varies even if nothing in them moves.
    bool fixed = count == 1;
    for (std::size_t c = 0; c < count; ++c) {
      const AnimationTarget* target = channel(*clips[c].clip, binding.channels[n * count + c]);
      if (!target || !(binding.weights[c] > 0.0f)) continue;
      touched = true;
      for (const AnimationCurve& curve : target->curves)
        fixed = fixed && is_constant(curve);
    }
    binding.poses[n] = !touched ? NodePose::Untouched : fixed ? NodePose::Fixed : NodePose::Varies;
  }
  // Zero means not yet posed under this binding. Without the reset, Fixed nodes would keep the
  // pose of the former clip, as their transforms have not changed since.
  binding.posed_at = 0;
}

}  // namespace

void advance_animations(Query<AnimationPlayer, Optional<const AnimationGraphRef>> players,
                        OptionalResource<const Time> time,
                        OptionalResource<const AssetStore<AnimationGraph>> graphs,
                        OptionalResource<const AssetStore<AnimationClip>> clips) {
  const float delta = time ? time->delta_seconds : 0.0f;
  // Players of one kind mostly come together and share their graph and clips.
  StoreLookup<AnimationGraph> graph_store(graphs.get());
  StoreLookup<AnimationClip> clip_store(clips.get());
  for (auto [player, ref] : players) {
    const std::vector<ActiveAnimation>& active = player.read().active();
    // Only a clip played once needs its duration, and only a player whose clips moved on is stamped.
    const AnimationGraph* graph = nullptr;
    // Kept apart from the pointer because null is a valid answer: a player without a graph is
    // looked up once, not for every clip.
    bool graph_found = false;
    for (std::size_t i = 0; i < active.size(); ++i) {
      const ActiveAnimation& now = active[i];
      float elapsed = now.elapsed;
      if (!now.paused && !now.finished) elapsed += delta * now.speed;
      bool finished = now.finished;
      if (!now.repeat) {
        if (!graph_found) graph = graph_of(graph_store, ref), graph_found = true;
        // Without a loaded clip the flag stays as it was. Time is not clamped: for a clip of 1 s,
        // 0.95 + 0.1 gives 1.05, which sets the flag and stops the clock there.
        if (const AnimationClip* clip = graph ? clip_of(clip_store, *graph, now.node) : nullptr)
          finished = elapsed >= clip->duration;
      }
      if (elapsed == now.elapsed && finished == now.finished) continue;
      ActiveAnimation& animation = player->active()[i];
      animation.elapsed = elapsed;
      animation.finished = finished;
    }
  }
}

void animate_targets(Query<Entity, const AnimationPlayer, Optional<const AnimationGraphRef>> players,
                     Query<Entity, Added<AnimationPlayer>> new_players,
                     Query<Entity, const AnimatedNode> nodes,
                     Query<Entity, Changed<AnimatedNode>> changed_nodes, Removed<AnimatedNode> removed_nodes,
                     Query<Transform> transforms, OptionalResource<const AssetStore<AnimationGraph>> graphs,
                     OptionalResource<const AssetStore<AnimationClip>> clips,
                     OptionalResource<AnimationStats> stats, OptionalResource<const TaskPool> tasks,
                     SystemLocal<AnimationBindings> bindings) {
  // Node sets: only players whose nodes came, went or changed gather them again, all in one pass.
  bool regather = false;
  // A removed node has no new owner, so just the player recorded as its last one is marked.
  for (const Entity node : removed_nodes) {
    node_moved(*bindings, node, Entity{});
    regather = true;
  }
  for (auto [node] : changed_nodes) {
    const auto current = nodes.get(node);
    node_moved(*bindings, node, current ? std::get<1>(*current).player : Entity{});
    regather = true;
  }
  // A new player gathers its nodes too.
  for (auto [entity] : new_players)
    regather = binding_for(*bindings, entity).nodes_stale || regather;
  if (regather) {
    for (auto& binding : bindings->by_slot) {
      if (!binding.nodes_stale) continue;
      binding.nodes.clear();
      binding.ids.clear();
      binding.places.clear();
      binding.nodes_stale = false;
      binding.gathering = true;
    }
    // One pass over all nodes fills every list marked above, however many players need it. The
    // full player comparison leaves out nodes that name a former holder of the slot.
    for (auto [entity, node] : nodes) {
      if (node.player.index >= bindings->by_slot.size()) continue;
      AnimationBindings::Player& binding = bindings->by_slot[node.player.index];
      if (binding.player != node.player || !binding.gathering) continue;
      binding.nodes.push_back(entity);
      binding.ids.push_back(node.id);
      if (entity.index >= bindings->owner_of_node.size())
        bindings->owner_of_node.resize(std::size_t{entity.index} + 1);
      bindings->owner_of_node[entity.index] = node.player;
    }
    for (auto& binding : bindings->by_slot) {
      // Channel rows follow the order of the node list, so a new list makes the old rows
      // meaningless.
      if (binding.gathering) binding.gathering = false, binding.channels_stale = true;
    }
  }

  // Every player's binding exists before the pieces start, so that none of them grows the table.
  uint32_t slots = static_cast<uint32_t>(bindings->by_slot.size());
  for (const auto& item : players)
    slots = std::max(slots, std::get<0>(item).index + 1);
  bindings->by_slot.resize(slots);

  // Players drive disjoint nodes, so the pieces share no value: each notes the transform pool's latest
  // change and its count by itself, merged below in piece order.
  const std::size_t pieces = pieces_for(tasks.get(), nodes.driver_size());
  if (bindings->shares.size() < pieces) bindings->shares.resize(pieces);
  const uint32_t size = players.driver_size();
  const auto pose_piece = [&](std::size_t piece) {
    AnimationBindings::Share& share = bindings->shares[piece];
    share.bindings_built = 0;
    share.written = Entity{};
    share.latest = 0;
    StoreLookup<AnimationGraph> graph_store(graphs.get());
    StoreLookup<AnimationClip> clip_store(clips.get());
    auto& playing = share.playing;
    auto& keys = share.keys;
    // Neighbouring ranges meet without gap or overlap: 10 players in 3 pieces give 0-3, 3-6 and
    // 6-10, each end excluded.
    const auto from = static_cast<uint32_t>(size * piece / pieces);
    const auto to = static_cast<uint32_t>(size * (piece + 1) / pieces);
    for (auto [entity, player, ref] : players.range(from, to)) {
      if (player.active().empty()) continue;
      const AnimationGraph* graph = graph_of(graph_store, ref);
      if (!graph) continue;
      AnimationBindings::Player& binding = binding_for(*bindings, entity);
      if (binding.nodes.empty()) continue;

      keys.clear();
      playing.clear();
      for (const ActiveAnimation& animation : player.active()) {
        const AnimationClip* clip = clip_of(clip_store, *graph, animation.node);
        const AssetId id = animation.node < graph->nodes.size() ? graph->nodes[animation.node].clip.id : 0;
        // A clip that is not loaded still gets a key, with id 0, so its arrival alters the keys
        // and triggers a rebuild. The revision does the same for a clip replaced under the same
        // id.
        keys.push_back({animation.node, clip ? id : 0,
                        clip ? clip_store.revision(graph->nodes[animation.node].clip) : 0});
        if (clip)
          playing.push_back({clip, sample_time(animation.elapsed, clip->duration, animation.repeat), 1.0f});
      }
      if (playing.empty()) continue;
      const uint64_t graph_revision = graph_store.revision(ref->handle);
      if (binding.channels_stale || binding.keys != keys || binding.graph != ref->handle.id ||
          binding.graph_revision != graph_revision) {
        binding.channels_stale = false;
        binding.keys = keys;
        binding.graph = ref->handle.id;
        binding.graph_revision = graph_revision;
        binding.playing.clear();
        binding.weights.clear();
        for (std::size_t a = 0; a < player.active().size(); ++a) {
          // Skips the same clips that were left out of `playing`, so that weights and clips stay
          // in step by position. This relies on a loaded clip's id never being 0.
          if (keys[a].clip == 0) continue;
          binding.playing.push_back(static_cast<uint32_t>(a));
          binding.weights.push_back(graph->effective_weight(player.active()[a].node));
        }
        // Channels come first, as the classification reads them along with the weights just
        // stored.
        bind_channels(binding, playing);
        classify_nodes(binding, playing);
        ++share.bindings_built;
      }
      for (std::size_t c = 0; c < playing.size(); ++c)
        playing[c].weight = binding.weights[c];

      // Places are positions in the transform pool and hold for one layout of it. Regathering
      // empties the list, so the size test also catches a new node list of the same length.
      if (binding.places.size() != binding.nodes.size() || binding.places_layout != transforms.layout()) {
        binding.places.clear();
        for (const Entity node : binding.nodes)
          binding.places.push_back(transforms.place_of(node));
        binding.places_layout = transforms.layout();
      }
      using NodePose = AnimationBindings::Player::NodePose;
      const std::size_t count = playing.size();
      for (std::size_t n = 0; n < binding.nodes.size(); ++n) {
        const NodePose pose = binding.poses[n];
        if (pose == NodePose::Untouched || binding.places[n] == ComponentPool::absent) continue;
        const Mut<Transform> transform =
            std::get<0>(transforms.at(binding.places[n])).noting_latest_in(&share.latest);
        // Still as this system left it, so sampling again would give what it holds.
        if (pose == NodePose::Fixed && binding.posed_at != 0 && transform.last_changed() <= binding.posed_at)
          continue;
        bool touched = false;
        const Transform posed =
            blend(playing, std::span<const uint32_t>(binding.channels).subspan(n * count, count),
                  transform.read(), touched);
        // Assigning stamps the transform as changed, so an equal pose is not written. One written
        // node per piece is enough to remember, since all writes of this run carry the same stamp.
        if (touched && posed != transform.read()) *transform = posed, share.written = binding.nodes[n];
      }
      // Set after the loop: set before it, a newly bound Fixed node would look as if already posed
      // and be skipped.
      binding.posed_at = transforms.ticks().this_run;
    }
  };
  run_pieces(tasks.get(), pieces, pose_piece);
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    const AnimationBindings::Share& share = bindings->shares[piece];
    if (stats) stats->bindings_built += share.bindings_built;
    // Written again with the same stamp, through the pool's own note.
    if (!share.written.is_null()) std::get<0>(*transforms.get(share.written)).write();
  }
}

void AnimationPlugin::build(App& app) {
  register_asset_type<AnimationClip>(app);
  register_asset_type<AnimationGraph>(app);
  // The chain makes the pose use the clocks of this same frame; in the other order it would lag
  // one frame behind.
  app.init_resource<AnimationStats>()
      .declare_set<AnimationEvaluation>()
      .declare_set<TransformPropagation>()  // posed before propagation when there is one
      .add_systems(PostUpdate, chain(system<advance_animations>(), system<animate_targets>())
                                   .in_set<AnimationEvaluation>()
                                   .before<TransformPropagation>());
}

}  // namespace engine
