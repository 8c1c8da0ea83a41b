// The animation step binds a player's nodes to its clips' channels once per change: switching clips,
// a clip that drives nothing of the rig and two blended clips pose the rig as the curves say, and
// frames in which nothing but time moves on bind nothing again.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/anim/animation_plugin.hpp"
#include "engine/app/app.hpp"
#include "engine/app/task_pool.hpp"

namespace engine {
namespace {

AnimationTarget slide(AnimationTargetId id, glm::vec3 to) {
  return {id,
          "",
          {{AnimatedProperty::Translation, Interpolation::Linear, {0, 1}, {{0, 0, 0, 0}, glm::vec4(to, 0)}}}};
}

AnimationTargetId node_id(const std::string& name) {
  return child_target_id(target_id_from_path({}), name);
}

// A player with three nodes below it: `walk` slides the arm along x and the leg along y, `wave` the
// arm along z (blended at three times walk's weight), `ghost` drives a node this rig does not have.
struct Rig {
  App app;
  World& world = app.world();
  Entity player, arm, leg, tail;
  AnimationNodeIndex walk = 0, wave = 0, ghost = 0;

  Rig() {
    app.use_manual_clock(std::chrono::milliseconds(250));
    app.add_plugin(AnimationPlugin{});
    auto& clips = world.init_resource<AssetStore<AnimationClip>>();
    auto& graphs = world.init_resource<AssetStore<AnimationGraph>>();
    AnimationClip walking{
        "walk", 1.0f, {slide(node_id("arm"), {10, 0, 0}), slide(node_id("leg"), {0, 4, 0})}};
    AnimationClip waving{"wave", 1.0f, {slide(node_id("arm"), {0, 0, 8})}};
    AnimationClip haunting{"ghost", 1.0f, {slide(node_id("wing"), {5, 5, 5})}};
    AnimationGraph graph;
    walk = graph.add_clip(clips.add(std::move(walking)), 1.0f);
    wave = graph.add_clip(clips.add(std::move(waving)), 3.0f);
    ghost = graph.add_clip(clips.add(std::move(haunting)), 1.0f);
    player = world.spawn(AnimationPlayer{}, AnimationGraphRef{graphs.add(std::move(graph))});
    world.insert(player, AnimatedNode{target_id_from_path({}), player});
    arm = world.spawn(Transform{}, AnimatedNode{node_id("arm"), player});
    leg = world.spawn(Transform{}, AnimatedNode{node_id("leg"), player});
    tail = world.spawn(Transform{}, AnimatedNode{node_id("tail"), player});
  }
  AnimationPlayer& controls() { return *world.get_mut<AnimationPlayer>(player); }
  glm::vec3 at(Entity e) const { return world.get<Transform>(e)->translation; }
  uint64_t builds() const { return world.resource<AnimationStats>()->bindings_built; }
};

void expect_near(glm::vec3 actual, glm::vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST(AnimBinding, PosesFollowTheClipsAndBindingsAreBuiltOncePerChange) {
  Rig rig;
  rig.controls().play(rig.walk).repeating();
  rig.app.update();  // a quarter second into the walk
  expect_near(rig.at(rig.arm), {2.5f, 0, 0}, "walk: arm");
  expect_near(rig.at(rig.leg), {0, 1, 0}, "walk: leg");
  EXPECT_EQ(rig.builds(), 1u);
  rig.app.update();
  rig.app.update();
  expect_near(rig.at(rig.arm), {7.5f, 0, 0}, "walk, later: arm");
  EXPECT_EQ(rig.builds(), 1u) << "time alone binds nothing again";

  // Switching clips: the arm follows the wave, the leg keeps the walk's last pose.
  rig.controls().stop_all();
  rig.controls().play(rig.wave);
  rig.app.update();
  expect_near(rig.at(rig.arm), {0, 0, 2}, "wave: arm");
  expect_near(rig.at(rig.leg), {0, 3, 0}, "wave: leg untouched");
  EXPECT_EQ(rig.builds(), 2u);

  // A clip whose targets the rig does not have moves nothing.
  rig.controls().stop_all();
  rig.controls().play(rig.ghost);
  rig.app.update();
  rig.app.update();
  expect_near(rig.at(rig.arm), {0, 0, 2}, "ghost: arm");
  expect_near(rig.at(rig.tail), {0, 0, 0}, "ghost: tail");
  EXPECT_EQ(rig.builds(), 3u);

  // Two blended clips: the arm's slide is a quarter walk and three quarters wave, the leg all walk.
  rig.controls().stop_all();
  rig.controls().play(rig.walk);
  rig.controls().play(rig.wave);
  rig.app.update();
  expect_near(rig.at(rig.arm), {0.625f, 0, 1.5f}, "blend: arm");
  expect_near(rig.at(rig.leg), {0, 1, 0}, "blend: leg");
  rig.app.update();
  expect_near(rig.at(rig.arm), {1.25f, 0, 3}, "blend, later: arm");
  EXPECT_EQ(rig.builds(), 4u);

  // A node joining the rig is bound as well, once.
  const Entity extra = rig.world.spawn(Transform{}, AnimatedNode{node_id("leg"), rig.player});
  rig.app.update();
  rig.app.update();
  expect_near(rig.at(extra), rig.at(rig.leg), "new node");
  EXPECT_EQ(rig.builds(), 5u);
}

// A node held still by a clip is sampled only when something else wrote it since the player was last
// posed; whatever wrote it, the clip's pose comes back on the next frame, also after the player rested.
TEST(AnimBinding, AHeldPoseReturnsAfterOthersWriteTheNode) {
  Rig rig;
  const glm::vec4 raised{0, 6, 0, 0};
  const AnimationClip holding{
      "hold",
      1.0f,
      {{node_id("arm"),
        "",
        {{AnimatedProperty::Translation, Interpolation::Linear, {0, 0.5f, 1}, {raised, raised, raised}}}},
       slide(node_id("leg"), {0, 4, 0})}};
  auto& graph = *rig.world.resource_mut<AssetStore<AnimationGraph>>()->get_mut(
      rig.world.get<AnimationGraphRef>(rig.player)->handle);
  const AnimationNodeIndex hold =
      graph.add_clip(rig.world.resource_mut<AssetStore<AnimationClip>>()->add(holding), 1.0f);
  rig.controls().play(hold).repeating();
  rig.app.update();
  expect_near(rig.at(rig.arm), {0, 6, 0}, "held");
  const Tick posed = rig.world.component_ticks<Transform>(rig.arm)->changed;
  rig.app.update();
  rig.app.update();
  EXPECT_EQ(rig.world.component_ticks<Transform>(rig.arm)->changed, posed)
      << "a held pose is not written again";
  expect_near(rig.at(rig.leg), {0, 3, 0}, "the leg slides on");

  rig.world.get_mut<Transform>(rig.arm)->translation = {9, 9, 9};
  rig.app.update();
  expect_near(rig.at(rig.arm), {0, 6, 0}, "written by someone else, then held again");

  rig.controls().stop_all();
  rig.app.update();
  rig.world.get_mut<Transform>(rig.arm)->translation = {-1, 0, 0};
  rig.app.update();
  expect_near(rig.at(rig.arm), {-1, 0, 0}, "nothing plays");
  rig.controls().play(hold).repeating();
  rig.app.update();
  expect_near(rig.at(rig.arm), {0, 6, 0}, "playing again after a rest");
}

// The step keeps where each node's transform sits in its pool; a removal moves the last transform into
// the gap, and the node whose transform moved must still be posed there.
TEST(AnimBinding, ANodeWhoseTransformMovedInThePoolIsStillPosed) {
  Rig rig;
  const Entity wing = rig.world.spawn(Transform{}, AnimatedNode{node_id("wing"), rig.player});
  rig.controls().play(rig.ghost).repeating();
  rig.app.update();
  expect_near(rig.at(wing), {1.25f, 1.25f, 1.25f}, "a quarter second in");
  rig.world.remove<Transform>(rig.arm);  // the wing's transform, the pool's last, moves into the gap
  rig.app.update();
  expect_near(rig.at(wing), {2.5f, 2.5f, 2.5f}, "half a second in");
}

// Posed in pieces over threads, a crowd of players ends as on one thread: the same poses, stamps and
// bindings, and a change filter that sees every write.
TEST(AnimBinding, ManyThreadsPoseAsOneDoes) {
  struct Crowd {
    Rig rig;
    std::vector<Entity> arms;
    explicit Crowd(std::size_t threads) {
      rig.app.insert_resource(TaskPool(threads));
      const auto graph = *rig.world.get<AnimationGraphRef>(rig.player);
      for (int i = 0; i < 60; ++i) {
        AnimationPlayer player;
        player.play(i % 3 ? rig.walk : rig.wave).repeating();
        player.seek_all(0.01f * static_cast<float>(i));
        const Entity owner = rig.world.spawn(std::move(player), graph);
        rig.world.insert(owner, AnimatedNode{target_id_from_path({}), owner});
        arms.push_back(rig.world.spawn(Transform{}, AnimatedNode{node_id("arm"), owner}));
        rig.world.spawn(Transform{}, AnimatedNode{node_id("leg"), owner});
      }
    }
    std::size_t frame() {
      const Tick before = rig.world.change_tick();
      rig.app.update();
      return rig.world.query<Entity, Changed<Transform>>(SystemTicks{before, rig.world.change_tick()})
          .count();
    }
  };
  Crowd serial(1), shared(4);
  for (int n = 0; n < 3; ++n) {
    const std::size_t serial_changes = serial.frame();
    EXPECT_EQ(shared.frame(), serial_changes) << "frame " << n;
    EXPECT_EQ(serial_changes, 40u * 2 + 20u) << "walking arms and legs, waving arms";
    EXPECT_EQ(shared.rig.builds(), serial.rig.builds());
    for (auto [e, transform] : serial.rig.world.query<Entity, const Transform>()) {
      EXPECT_EQ(shared.rig.world.get<Transform>(e)->translation, transform.translation) << e.index;
      EXPECT_EQ(shared.rig.world.component_ticks<Transform>(e)->changed,
                serial.rig.world.component_ticks<Transform>(e)->changed);
    }
  }
}

}  // namespace
}  // namespace engine
