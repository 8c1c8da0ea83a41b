#pragma once

#include <cstdint>
#include <vector>

#include "engine/anim/clip.hpp"
#include "engine/anim/graph.hpp"
#include "engine/anim/player.hpp"
#include "engine/anim/target_id.hpp"
#include "engine/app/app.hpp"
#include "engine/app/task_pool.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/removed.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/ecs/tick.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

namespace engine {

// The set the animation step runs in (post-update, before `TransformPropagation`).
struct AnimationEvaluation {};

// How often the animation step had to bind a player's nodes to the channels of its clips again (a
// rig spawned, another clip started, the graph or a clip replaced), for tests and benchmarks.
struct AnimationStats {
  uint64_t bindings_built = 0;
};

// Each player's nodes bound to the channels of its playing clips, kept between frames.
struct AnimationBindings {
  struct ClipKey {
    AnimationNodeIndex node = 0;
    AssetId clip = 0;
    uint64_t revision = 0;
    friend bool operator==(const ClipKey&, const ClipKey&) = default;
  };
  struct Player {
    Entity player;
    bool nodes_stale = true;     // its nodes must be gathered again
    bool gathering = false;      // being gathered in this run
    bool channels_stale = true;  // its nodes changed since the channels were bound
    // What the channels were bound for: the graph and every active animation's clip, in play order.
    AssetId graph = 0;
    uint64_t graph_revision = 0;
    std::vector<ClipKey> keys;
    // The active animations that have a clip (their places in the player's list) and their weights.
    std::vector<uint32_t> playing;
    std::vector<float> weights;
    std::vector<Entity> nodes;
    std::vector<AnimationTargetId> ids;
    // By node: its place in the transform pool (`ComponentPool::absent` without a `Transform`), kept
    // while the pool's layout is `places_layout` and the nodes stay the same.
    std::vector<uint32_t> places;
    uint64_t places_layout = 0;
    // nodes x playing: the clip's channel for the node, or `none`.
    std::vector<uint32_t> channels;
    static constexpr uint32_t none = UINT32_MAX;
    // By node: what the playing clips do to it. Untouched nodes are never written; a fixed pose (one
    // clip whose curves for the node never change) is written again only after someone else wrote the
    // node since the run that last posed the player (`posed_at`, 0 when not yet posed).
    enum class NodePose : uint8_t { Untouched, Fixed, Varies };
    std::vector<NodePose> poses;
    Tick posed_at = 0;
  };
  // One playing clip of one player in this frame.
  struct PlayingClip {
    const AnimationClip* clip = nullptr;
    float time = 0.0f;
    float weight = 1.0f;
  };
  // One piece of the players, posed by one thread, with what it keeps to itself until the pieces are
  // merged in order.
  struct alignas(64) Share {  // a cache line of its own: threads write their shares side by side
    std::vector<ClipKey> keys;
    std::vector<PlayingClip> playing;
    uint64_t bindings_built = 0;
    Entity written;   // one node whose transform it wrote
    Tick latest = 0;  // its note of the transform pool's latest change
  };
  std::vector<Player> by_slot;        // by the player entity's slot
  std::vector<Entity> owner_of_node;  // by the node entity's slot: the player it was bound to
  std::vector<Share> shares;          // kept with their buffers; only the first few may be in use
};

// Advances every `AnimationPlayer` by the frame time and writes the sampled poses into the `Transform`s
// of the nodes it drives. Nodes of the same player blend by their graph weights. Players are posed in
// pieces on the threads of a `TaskPool`, with the same results as on one.
void advance_animations(Query<AnimationPlayer, Optional<const AnimationGraphRef>> players,
                        OptionalResource<const Time> time,
                        OptionalResource<const AssetStore<AnimationGraph>> graphs,
                        OptionalResource<const AssetStore<AnimationClip>> clips);
void animate_targets(Query<Entity, const AnimationPlayer, Optional<const AnimationGraphRef>> players,
                     Query<Entity, Added<AnimationPlayer>> new_players,
                     Query<Entity, const AnimatedNode> nodes,
                     Query<Entity, Changed<AnimatedNode>> changed_nodes, Removed<AnimatedNode> removed_nodes,
                     Query<Transform> transforms, OptionalResource<const AssetStore<AnimationGraph>> graphs,
                     OptionalResource<const AssetStore<AnimationClip>> clips,
                     OptionalResource<AnimationStats> stats, OptionalResource<const TaskPool> tasks,
                     SystemLocal<AnimationBindings> bindings);

struct AnimationPlugin final : Plugin {
  void build(App& app) override;
};

}  // namespace engine
