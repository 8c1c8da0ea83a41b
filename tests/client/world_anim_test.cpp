/*
 * Drives the client headless on a manual clock and checks which animation clip an actor plays as
 * its state changes. AnimCtl on the actor holds the state, timers and slot-to-node table, while
 * the AnimationPlayer on the entity named by AnimCtl::player holds the running clip. Tests change
 * a component, resource or message and then run at least one frame, because the systems react
 * during update(). The player can be read only after binding has filled AnimCtl::player.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "app_fixture.hpp"
#include "client/world/anim_systems.hpp"
#include "client/world/assets.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/scene/scene.hpp"
#include "engine/transform/transform.hpp"
#include "tests/client/gaits.hpp"

namespace client {
namespace {

// One step of the manual clock, 15625 microseconds. Sums of whole frames carry no rounding error
// at these lengths, so deadlines can be checked to within a frame.
constexpr float DT = 1.0f / 64.0f;  // exact in binary

// Enters the wanted screen before a test begins: one frame runs, the screen is requested, and a
// second frame makes the switch.
struct AnimClient : HeadlessClient {
  explicit AnimClient(AppState screen = AppState::Game) : HeadlessClient(generated_assets_config()) {
    app.use_manual_clock(std::chrono::microseconds(15625));
    app.update();
    request(screen);
    app.update();
  }
  engine::World& world() { return app.world(); }
  float now() { return world().resource<engine::Time>()->elapsed_seconds; }
  const WorldAssets& assets() { return *world().resource<WorldAssets>(); }

  // A hero of the generated body with its shared clips, bound before it is handed out.
  engine::Entity hero(Moving moving = {}, std::optional<EntityId> id = std::nullopt) {
    const HeroModel model = assets().hero_for("Warrior", "m");
    const engine::Entity e = world().spawn(AnimCtl{}, full_clip_set(model.clips), moving, engine::Transform{},
                                           engine::SceneInstance{model.scene});
    if (id) world().insert(e, std::move(*id));
    // The number of frames spent here depends on how soon the scene is instanced, so tests read
    // now() afterwards instead of assuming a start time. On a screen that does not animate, this
    // wait would fail.
    EXPECT_TRUE(update_until([&] { return ctl(e).state != AnimState::None; })) << "never bound";
    return e;
  }
  const AnimCtl& ctl(engine::Entity e) { return *world().get<AnimCtl>(e); }
  AnimCtl& ctl_mut(engine::Entity e) { return *world().get_mut<AnimCtl>(e); }
  // The one clip the player runs: its slot, repeat flag and elapsed seconds.
  const engine::ActiveAnimation& playing(engine::Entity e) {
    // Needs a bound actor, since the optional player is dereferenced unchecked. A single active
    // clip means that a state change replaced the old clip instead of adding to it.
    const auto& active = world().get<engine::AnimationPlayer>(*ctl(e).player)->active();
    EXPECT_EQ(active.size(), 1u);
    return active.front();
  }
  // Translates the running graph node back to a slot through the actor's own node table. The
  // search goes upwards, so if two slots held one node, the lower slot would be named.
  AnimSlot slot_playing(engine::Entity e) {
    const engine::AnimationNodeIndex node = playing(e).node;
    for (std::size_t slot = 0; slot < ANIM_SLOT_COUNT; ++slot)
      if (ctl(e).nodes[slot] == node) return static_cast<AnimSlot>(slot);
    ADD_FAILURE() << "node " << node << " is no slot's";
    return AnimSlot::Idle;
  }
  // Goes from the player through its graph reference and the graph asset to the clip. Used for
  // mobs, where several slots share a clip.
  engine::Handle<engine::AnimationClip> clip_playing(engine::Entity e) {
    const auto* ref = world().get<engine::AnimationGraphRef>(*ctl(e).player);
    const auto* graphs = world().resource<engine::AssetStore<engine::AnimationGraph>>();
    return graphs->get(ref->handle)->nodes[playing(e).node].clip;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      app.update();
  }
  // Frames until the manual clock has moved at least `secs` past `from`.
  void until(float from, float secs) {
    // Stops on the first frame at or past the deadline: from 2.0, 0.5 s takes 32 frames and ends
    // at 2.5, while 0.51 s takes 33 and ends at 2.515625.
    while (now() < from + secs)
      app.update();
  }
  // Only queues the message, so callers must run frames afterwards. The target type matters too: a
  // Node target makes another player swing in gathering, while the default Mob target raises
  // attack_pending.
  void emit(std::string attacker, shared::TargetType type,
            shared::TargetType target = shared::TargetType::Mob) {
    FxEvent::Attack attack;
    attack.attacker_id = std::move(attacker);
    attack.attacker_type = type;
    attack.target_type = target;
    world().resource_mut<engine::Messages<FxEvent>>()->emit(FxEvent{attack});
  }
};

// The character list and the creation screen show their heroes walking and idling as the world does.
TEST(AnimControl, AnimatesInTheWorldAndOnTheCharacterScreensOnly) {
  struct Case {
    AppState screen;
    bool animated;
  };
  for (const Case c : {Case{AppState::Game, true}, Case{AppState::Characters, true},
                       Case{AppState::CreateCharacter, true}, Case{AppState::Login, false}}) {
    SCOPED_TRACE(static_cast<int>(c.screen));
    AnimClient client(c.screen);
    ASSERT_EQ(client.state(), c.screen);
    const HeroModel model = client.assets().hero_for("Warrior", "m");
    // Spawned by hand because hero() waits for a state other than None, which the login screen
    // never gives.
    const engine::Entity e = client.world().spawn(AnimCtl{}, full_clip_set(model.clips), WALKING,
                                                  engine::Transform{}, engine::SceneInstance{model.scene});
    // The scene must be ready first. Otherwise a missing player on the login screen could simply
    // mean that the model was still being instanced. Two more frames leave time for binding.
    ASSERT_TRUE(client.update_until([&] { return client.world().has<engine::SceneInstanceReady>(e); }));
    client.frames(2);
    EXPECT_EQ(client.ctl(e).state != AnimState::None, c.animated);
    EXPECT_EQ(client.ctl(e).player.has_value(), c.animated);
    if (c.animated) {
      EXPECT_EQ(client.slot_playing(e), AnimSlot::Walk);
    }
  }
}

TEST(AnimControl, AttackPlaysOnceThenTheLoopRestarts) {
  AnimClient client;
  const engine::Entity e = client.hero(RUNNING);
  EXPECT_EQ(client.slot_playing(e), AnimSlot::Run);
  EXPECT_TRUE(client.playing(e).repeat);

  client.ctl_mut(e).attack_pending = true;
  client.frames(1);
  const float started = client.now();
  EXPECT_EQ(client.slot_playing(e), AnimSlot::Attack);
  EXPECT_FALSE(client.playing(e).repeat);
  EXPECT_FLOAT_EQ(client.ctl(e).attack_until, started + ATTACK_CLIP_SECS);
  // One frame of leeway, since the player may already have advanced the clip in the frame that
  // started it.
  EXPECT_LE(client.playing(e).elapsed, DT);

  // A second request restarts the attack from its beginning.
  client.frames(10);
  // Ten frames are about 0.156 s, so an attack that had merely gone on would show far more than DT
  // elapsed.
  client.ctl_mut(e).attack_pending = true;
  client.frames(1);
  const float again = client.now();
  EXPECT_EQ(client.slot_playing(e), AnimSlot::Attack);
  EXPECT_LE(client.playing(e).elapsed, DT);
  EXPECT_FLOAT_EQ(client.ctl(e).attack_until, again + ATTACK_CLIP_SECS);

  // Looks one frame ahead: the body runs only while the next frame still ends before the deadline,
  // so the attack must hold in it. The frame that reaches the deadline is left to until().
  while (client.now() + DT < again + ATTACK_CLIP_SECS) {
    client.frames(1);
    ASSERT_EQ(client.ctl(e).state, AnimState::Attack);
  }
  client.until(again, ATTACK_CLIP_SECS);
  EXPECT_EQ(client.ctl(e).state, AnimState::Run);
  EXPECT_EQ(client.slot_playing(e), AnimSlot::Run);
  EXPECT_TRUE(client.playing(e).repeat);
  EXPECT_LE(client.playing(e).elapsed, DT);
}

TEST(AnimControl, TwoHandedAndMobClipsAndTheRankOfStates) {
  AnimClient client;
  const engine::Entity two = client.hero();
  client.world().insert(two, TwoHanded{});
  client.frames(1);
  EXPECT_EQ(client.slot_playing(two), AnimSlot::TwoHandedIdle);
  client.ctl_mut(two).attack_pending = true;
  client.frames(1);
  EXPECT_EQ(client.slot_playing(two), AnimSlot::TwoHandedAttack);

  // Seated outranks walking, gathering outranks seated.
  const engine::Entity sitter = client.hero(WALKING);
  EXPECT_EQ(client.slot_playing(sitter), AnimSlot::Walk);
  client.world().insert(sitter, Seated{true});
  client.frames(1);
  EXPECT_EQ(client.slot_playing(sitter), AnimSlot::Seated);
  // A deadline 64 frames ahead, well clear of the single frame that follows.
  client.ctl_mut(sitter).gather_until = client.now() + 1.0f;
  client.frames(1);
  EXPECT_EQ(client.slot_playing(sitter), AnimSlot::Gathering);

  // A mob's slots share clips: clips[1] serves both the two-handed attack and gathering, so the
  // checks below compare clips instead of slots.
  const auto& clips = client.assets().mob_clips[static_cast<std::size_t>(shared::MobKind::Goblin)];
  const AnimClips mob_clips = mob_clip_set(clips);
  EXPECT_EQ(mob_clips.clip(AnimSlot::TwoHandedAttack), clips[1]);
  EXPECT_EQ(mob_clips.clip(AnimSlot::TwoHandedIdle), clips[2]);
  EXPECT_EQ(mob_clips.clip(AnimSlot::Gathering), clips[1]);
  const engine::Entity mob =
      client.world().spawn(AnimCtl{}, mob_clips, Moving{}, engine::Transform{},
                           engine::SceneInstance{client.assets().mob_scene_for(shared::MobKind::Goblin)});
  ASSERT_TRUE(client.update_until([&] { return client.ctl(mob).state != AnimState::None; }));
  EXPECT_EQ(client.clip_playing(mob), clips[2]);
  client.ctl_mut(mob).attack_pending = true;
  client.frames(1);
  EXPECT_EQ(client.clip_playing(mob), clips[1]);
}

TEST(AnimControl, SwingsAndGathering) {
  AnimClient client;
  const engine::Entity other = client.hero({}, EntityId{EntityId::Player{"ann:eve"}});
  const engine::Entity own = client.hero({}, EntityId{EntityId::Player{"ann:bob"}});
  // This marker decides what drives gathering: the local player follows GatherProgress and ignores
  // its own swing messages on nodes, while other players swing by message.
  client.world().insert(own, LocalPlayer{});
  client.frames(1);

  client.emit("ann:eve", shared::TargetType::Player, shared::TargetType::Node);
  client.emit("ann:bob", shared::TargetType::Player, shared::TargetType::Node);
  client.frames(2);
  // Two frames have passed since the emit, so the swing may have begun one frame before this
  // reading.
  const float swung = client.now();
  EXPECT_EQ(client.slot_playing(other), AnimSlot::Gathering);
  EXPECT_EQ(client.slot_playing(own), AnimSlot::Idle);
  EXPECT_FALSE(client.ctl(own).attack_pending);
  // The margin of two frames allows for that early start: a timer set at swung - DT ends at swung
  // + GATHER_SWING_SECS - DT, and the loop checks only frames before that.
  while (client.now() + 2 * DT < swung + GATHER_SWING_SECS) {
    client.frames(1);
    ASSERT_EQ(client.slot_playing(other), AnimSlot::Gathering);
  }
  client.until(swung, GATHER_SWING_SECS);
  EXPECT_EQ(client.slot_playing(other), AnimSlot::Idle);

  // No timer is involved here: the pose lasts while running is set and ends one frame after the
  // reset.
  client.get<GatherProgress>().running = GatherProgress::Running{};
  client.frames(1);
  EXPECT_EQ(client.slot_playing(own), AnimSlot::Gathering);
  EXPECT_EQ(client.slot_playing(other), AnimSlot::Idle);
  client.get<GatherProgress>().running.reset();
  client.frames(1);
  EXPECT_EQ(client.slot_playing(own), AnimSlot::Idle);
}

TEST(AnimControl, AttackerIdsPickEveryActorWithTheKey) {
  // A mob id must parse whole as an unsigned 32-bit number. A leading plus is accepted, 4294967295
  // is the largest value, and 4294967296 overflows and gives no key. Player ids are kept as text.
  EXPECT_EQ(attacker_key(shared::TargetType::Mob, "17"), (EntityId{EntityId::Mob{17}}));
  EXPECT_EQ(attacker_key(shared::TargetType::Mob, "+17"), (EntityId{EntityId::Mob{17}}));
  EXPECT_EQ(attacker_key(shared::TargetType::Mob, "4294967295"), (EntityId{EntityId::Mob{4294967295u}}));
  for (const char* bad : {"4294967296", "+", "-1", "17a", ""})
    EXPECT_FALSE(attacker_key(shared::TargetType::Mob, bad)) << bad;
  EXPECT_EQ(attacker_key(shared::TargetType::Player, "ann:bob"), (EntityId{EntityId::Player{"ann:bob"}}));
  for (const auto type : {shared::TargetType::Npc, shared::TargetType::Node, shared::TargetType::None})
    EXPECT_FALSE(attacker_key(type, "17"));

  AnimClient client;
  // Without clips or a scene these actors never bind, so nothing uses up attack_pending and it can
  // still be read after the frame. Two of them share id 17 because one message must reach both.
  const engine::Entity first = client.world().spawn(EntityId{EntityId::Mob{17}}, AnimCtl{});
  const engine::Entity second = client.world().spawn(EntityId{EntityId::Mob{17}}, AnimCtl{});
  const engine::Entity bystander = client.world().spawn(EntityId{EntityId::Mob{18}}, AnimCtl{});
  // Has no EntityId, so neither a key meant for others nor a message whose id gives no key may
  // touch it.
  const engine::Entity preview = client.world().spawn(AnimCtl{});
  client.emit("17a", shared::TargetType::Mob);
  client.frames(1);
  EXPECT_FALSE(client.ctl(first).attack_pending);
  client.emit("+17", shared::TargetType::Mob);
  client.frames(1);
  EXPECT_TRUE(client.ctl(first).attack_pending);
  EXPECT_TRUE(client.ctl(second).attack_pending);
  EXPECT_FALSE(client.ctl(bystander).attack_pending);
  EXPECT_FALSE(client.ctl(preview).attack_pending);
}

TEST(AnimControl, BindingWaitsForAPlayerAndSkipsModelsWithoutOne) {
  AnimClient client;
  const HeroModel model = client.assets().hero_for("Warrior", "m");
  // Three ways to stay unbound: late has no children yet, still has a child without a player, and
  // unmoved has a player below it but no Moving component.
  const engine::Entity late = client.world().spawn(AnimCtl{}, full_clip_set(model.clips), Moving{});
  const engine::Entity still = client.world().spawn(AnimCtl{}, full_clip_set(model.clips), Moving{});
  engine::spawn_child(client.world(), still, engine::Transform{});
  client.ctl_mut(still).attack_pending = true;
  const engine::Entity unmoved = client.world().spawn(AnimCtl{}, full_clip_set(model.clips));
  engine::spawn_child(client.world(), unmoved, engine::AnimationPlayer{});
  client.frames(5);
  EXPECT_FALSE(client.ctl(late).player);

  // Instanced late: bound and playing in the frame its player turns up, found below a later child.
  engine::spawn_child(client.world(), late, engine::Transform{});
  const engine::Entity holder = engine::spawn_child(client.world(), late, engine::Transform{});
  // Two levels down and behind a sibling without a player, so the search must go past the first
  // child and below the direct children.
  const engine::Entity player = engine::spawn_child(client.world(), holder, engine::AnimationPlayer{});
  client.frames(1);
  EXPECT_EQ(client.ctl(late).player, player);
  EXPECT_TRUE(client.world().get<engine::AnimationGraphRef>(player));
  EXPECT_EQ(client.slot_playing(late), AnimSlot::Idle);

  client.frames(3);
  EXPECT_FALSE(client.ctl(still).player);
  // An attack asked of an unbound actor stays pending, since there is no player to start it on.
  EXPECT_TRUE(client.ctl(still).attack_pending);
  EXPECT_FALSE(client.ctl(unmoved).player);
  EXPECT_EQ(client.ctl(unmoved).state, AnimState::None);
}

}  // namespace
}  // namespace client
