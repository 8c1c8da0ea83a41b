/*
 * Turns attack events and actor components into playing clips. `trigger_attack_anims` only leaves
 * a flag or an end time in `AnimCtl`, and `animate_walks` acts on them: it finds the player below
 * an actor, binds a graph to it once, plays a pending attack and otherwise loops the clip of the
 * wanted state. The stored state is what keeps a clip from being restarted on every run.
 */
#include "client/world/anim_systems.hpp"

#include <vector>

#include "client/world/grips.hpp"
#include "client/world/target_ring.hpp"

namespace client {
namespace {

// Stack walk below the actor, later children first, to the first entity that plays animations.
std::optional<engine::Entity> find_player(engine::Entity actor,
                                          const engine::Query<const engine::Children>& children,
                                          const engine::Query<engine::AnimationPlayer>& players) {
  // The stack keeps its memory between calls, so it has to be cleared before each walk.
  thread_local std::vector<engine::Entity> stack;
  stack.clear();
  push_children(stack, children, actor);
  while (!stack.empty()) {
    const engine::Entity entity = stack.back();
    stack.pop_back();
    // The actor itself is not tested, as the walk starts from its children.
    if (players.contains(entity)) return entity;
    push_children(stack, children, entity);
  }
  return std::nullopt;
}

void bind(engine::Deferred& commands, engine::AssetStore<engine::AnimationGraph>& graphs, AnimCtl& ctl,
          const AnimClips& clips, engine::Entity player) {
  ctl.player = player;
  engine::AnimationGraph graph;
  // Slots without a clip of their own get a node for the borrowed clip, so after binding each slot
  // has an index to play.
  for (std::size_t slot = 0; slot < ANIM_SLOT_COUNT; ++slot)
    ctl.nodes[slot] = graph.add_clip(clips.clip(static_cast<AnimSlot>(slot)), 1.0f);
  commands.insert(player, engine::AnimationGraphRef{graphs.add(std::move(graph))});
}

AnimSlot slot_of(AnimState state) {
  switch (state) {
    case AnimState::Gathering:
      return AnimSlot::Gathering;
    case AnimState::Seated:
      return AnimSlot::Seated;
    case AnimState::Run:
      return AnimSlot::Run;
    case AnimState::Walk:
      return AnimSlot::Walk;
    case AnimState::IdleTwoHanded:
      return AnimSlot::TwoHandedIdle;
    case AnimState::Attack:
      return AnimSlot::Attack;
    case AnimState::Idle:
    case AnimState::None:
      break;
  }
  return AnimSlot::Idle;
}

// `node_of` dereferences without a test, so this must hold before a clip is started.
bool nodes_recorded(const AnimCtl& ctl) {
  for (const auto& node : ctl.nodes)
    if (!node) return false;
  return true;
}

engine::AnimationNodeIndex node_of(const AnimCtl& ctl, AnimSlot slot) {
  return *ctl.nodes[static_cast<std::size_t>(slot)];
}

AnimState wanted_state(const AnimCtl& ctl, const Moving& moving, const Seated* seated,
                       const TwoHanded* two_handed, bool gathering_here, float now) {
  // The order is the priority: gathering beats sitting, sitting beats moving, and a two-handed
  // weapon matters only when standing still. `Attack` and `None` are never returned.
  if (gathering_here || now < ctl.gather_until) return AnimState::Gathering;
  if (seated && seated->seated) return AnimState::Seated;
  if (moving.moving) return moving.running ? AnimState::Run : AnimState::Walk;
  if (two_handed) return AnimState::IdleTwoHanded;
  return AnimState::Idle;
}

}  // namespace

void animate_walks(engine::Deferred commands,
                   engine::Resource<engine::AssetStore<engine::AnimationGraph>> graphs,
                   engine::Query<const engine::Children> children,
                   engine::Query<engine::AnimationPlayer> players, AnimActorQuery actors,
                   engine::OptionalResource<const GatherProgress> gather,
                   engine::Resource<const engine::Time> time) {
  const float now = time->elapsed_seconds;
  const bool gathering_here = gather && gather->running.has_value();
  for (auto [actor, ctl_access, clips, moving, seated, two_handed, local] : actors) {
    // Read first: an actor whose state stays put is not stamped as changed.
    const AnimCtl& seen = ctl_access.read();
    if (!seen.player) {
      const auto found = find_player(actor, children, players);
      // With no animation player below the actor yet, the search is repeated on the next run.
      if (!found) continue;
      bind(commands, *graphs, ctl_access.write(), clips, *found);
    }
    if (!nodes_recorded(seen)) continue;
    // Looked up only once there is something to play: most actors keep their state from frame to frame.
    if (!seen.attack_pending && seen.state != AnimState::Attack &&
        wanted_state(seen, moving, seated, two_handed, local && gathering_here, now) == seen.state)
      continue;
    const auto player_item = players.get(*seen.player);
    if (!player_item) continue;
    auto player_access = std::get<0>(*player_item);

    // Handled before the running state, so an attack that arrives in mid-swing restarts the clip
    // and its time.
    if (seen.attack_pending) {
      AnimCtl& ctl = ctl_access.write();
      ctl.attack_pending = false;
      engine::AnimationPlayer& player = player_access.write();
      player.stop_all();
      // Played without repeating, unlike the state clips below.
      player.play(node_of(ctl, two_handed ? AnimSlot::TwoHandedAttack : AnimSlot::Attack));
      ctl.attack_until = now + ATTACK_CLIP_SECS;
      ctl.state = AnimState::Attack;
    }
    if (seen.state == AnimState::Attack) {
      // Other states wait for the swing to end: one started at 10.0 s holds until 10.45 s.
      if (now < seen.attack_until) continue;
      player_access.write().stop_all();
      // `None` differs from every wanted state, so the code below starts the next clip in this
      // same run.
      ctl_access.write().state = AnimState::None;
    }

    const AnimState wanted = wanted_state(seen, moving, seated, two_handed, local && gathering_here, now);
    if (wanted == seen.state) continue;

    engine::AnimationPlayer& player = player_access.write();
    player.stop_all();
    player.play(node_of(seen, slot_of(wanted))).repeating();
    ctl_access.write().state = wanted;
  }
}

std::optional<EntityId> attacker_key(shared::TargetType type, std::string_view id) {
  switch (type) {
    case shared::TargetType::Mob:
      // A mob's id has to parse as a number, while a player's id is taken as it stands.
      if (const auto number = parse_target_u32(id)) return EntityId{EntityId::Mob{*number}};
      return std::nullopt;
    case shared::TargetType::Player:
      return EntityId{EntityId::Player{std::string(id)}};
    default:
      return std::nullopt;
  }
}

void trigger_attack_anims(engine::Receive<FxEvent> events,
                          engine::Query<const EntityId, AnimCtl, engine::Optional<const LocalPlayer>> actors,
                          engine::Resource<const engine::Time> time) {
  const float now = time->elapsed_seconds;
  for (const FxEvent& event : events.read()) {
    const auto* attack = std::get_if<FxEvent::Attack>(&event.value);
    if (!attack) continue;
    const auto key = attacker_key(attack->attacker_type, attack->attacker_id);
    if (!key) continue;
    for (auto [id, ctl, local] : actors) {
      if (id != *key) continue;
      // Each swing at a node moves the end on: one at 8.0 s shows gathering until 10.5 s, and
      // another at 9.0 s extends it to 11.5 s.
      if (attack->target_type == shared::TargetType::Node) {
        // The own character's gathering clip follows the running gather instead.
        if (!local) ctl->gather_until = now + GATHER_SWING_SECS;
      } else {
        // The flag stays set until the actor has a bound player, and several attacks in one batch
        // merge into a single swing.
        ctl->attack_pending = true;
      }
    }
  }
}

}  // namespace client
