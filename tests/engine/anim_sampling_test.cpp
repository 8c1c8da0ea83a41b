/*
 * Checks how curves and clip times are sampled, then how a playing clip moves a node through the
 * whole app. The first tests call is_constant, sample_curve and sample_time directly and compare
 * them with values worked out by hand. The later ones build a PlayerRig, whose manual clock moves
 * a quarter second per update, steer it through controls() and read the node's x back. The pose
 * changes only in app.update(), so a play, seek or stop shows in x after the next update, while
 * the player's own state can be read at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/clip.hpp"
#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/store.hpp"
#include "engine/time/time.hpp"

namespace {

using namespace engine;

// The caller must keep both lists in step: one value per time for Linear and Step, three for
// CubicSpline, in the order in-tangent, value, out-tangent. Nothing is checked here.
AnimationCurve curve(AnimatedProperty property, Interpolation interpolation, std::vector<float> times,
                     std::vector<glm::vec4> values) {
  return AnimationCurve{property, interpolation, std::move(times), std::move(values)};
}

// Rotation keys are stored x, y, z, w, whereas the glm::quat constructor takes w first:
// glm::quat(1, 0, 0, 0) becomes {0, 0, 0, 1}.
glm::vec4 quat_vec(glm::quat q) {
  return {q.x, q.y, q.z, q.w};
}

// A curve counts as constant only where sampling gives the same value at every time.
TEST(AnimSampling, ConstantCurvesSampleTheSameEverywhere) {
  const glm::vec4 held{1, 2, 3, 0};
  const glm::vec4 turned = quat_vec(glm::angleAxis(0.8f, glm::vec3(0, 0, 1)));
  struct Case {
    const char* what;
    AnimationCurve curve;
    bool constant;
  };
  // Equal keys are not enough for a constant. The spline's tangents of 1 cancel halfway but add
  // 0.140625 - 0.046875 = 0.09375 to x at t = 0.25. Half-length rotations are refused although
  // their keys match.
  const Case cases[] = {
      {"no keys", curve(AnimatedProperty::Translation, Interpolation::Linear, {}, {}), true},
      {"one key", curve(AnimatedProperty::Scale, Interpolation::Linear, {0.5f}, {held}), true},
      {"equal linear keys",
       curve(AnimatedProperty::Translation, Interpolation::Linear, {0, 1, 2}, {held, held, held}), true},
      {"equal step keys", curve(AnimatedProperty::Translation, Interpolation::Step, {0, 1}, {held, held}),
       true},
      {"equal rotations", curve(AnimatedProperty::Rotation, Interpolation::Linear, {0, 1}, {turned, turned}),
       true},
      {"keys that differ",
       curve(AnimatedProperty::Translation, Interpolation::Linear, {0, 1},
             {held, held + glm::vec4(0, 0, 1e-3f, 0)}),
       false},
      {"equal spline keys, bent by tangents",
       curve(AnimatedProperty::Translation, Interpolation::CubicSpline, {0, 1},
             {{1, 0, 0, 0}, held, {1, 0, 0, 0}, {1, 0, 0, 0}, held, {1, 0, 0, 0}}),
       false},
      {"equal rotations far from unit length",
       curve(AnimatedProperty::Rotation, Interpolation::Linear, {0, 1}, {turned * 0.5f, turned * 0.5f}),
       false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(is_constant(test.curve), test.constant);
    if (!test.constant) continue;
    // A time before the first key gives the reference value, also for the curve without keys. The
    // others lie on keys, between them and past the end, and must match it exactly, without a
    // tolerance.
    const glm::vec4 first = sample_curve(test.curve, -1.0f);
    for (const float time : {0.0f, 0.25f, 0.5f, 1.3f, 2.0f, 7.0f})
      EXPECT_EQ(sample_curve(test.curve, time), first) << time;
  }
}

TEST(AnimSampling, CurvesInterpolateHoldAndUseTangentsAtGivenTimes) {
  // The first key is at 1, not 0, so a sampler that forgot to subtract the key's time would show:
  // at 1.5 the fraction is (1.5 - 1) / 2 = 0.25, which gives x = 1.
  const auto linear =
      curve(AnimatedProperty::Translation, Interpolation::Linear, {1, 3}, {{0, 0, 0, 0}, {4, -2, 8, 0}});
  const auto step = curve(AnimatedProperty::Translation, Interpolation::Step, {0, 1, 2},
                          {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}});
  // Keys 0 -> 0 at t=0 and 4 at t=2, out-tangent 0 at the start, in-tangent 6 at the end (per second).
  const auto cubic =
      curve(AnimatedProperty::Translation, Interpolation::CubicSpline, {0, 2},
            {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {6, 0, 0, 0}, {4, 0, 0, 0}, {0, 0, 0, 0}});
  const glm::quat start(1, 0, 0, 0);
  const glm::quat end = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  const auto turn =
      curve(AnimatedProperty::Rotation, Interpolation::Linear, {0, 1}, {quat_vec(start), quat_vec(end)});
  // The same end quaternion with the sign flipped: the turn must still take the short way.
  const auto flipped =
      curve(AnimatedProperty::Rotation, Interpolation::Linear, {0, 1}, {quat_vec(start), -quat_vec(end)});

  // Each row refers to one of the curves above instead of copying it, so they must outlive the
  // table.
  struct Row {
    const char* what;
    const AnimationCurve& curve;
    float time;
    glm::vec4 expected;
  } rows[] = {
      {"linear before the first key holds it", linear, 0.0f, {0, 0, 0, 0}},
      {"linear midway", linear, 2.0f, {2, -1, 4, 0}},
      {"linear a quarter in", linear, 1.5f, {1, -0.5f, 2, 0}},
      {"linear after the last key holds it", linear, 9.0f, {4, -2, 8, 0}},
      {"step holds the earlier key", step, 0.99f, {1, 0, 0, 0}},
      {"step on a key takes it", step, 1.0f, {2, 0, 0, 0}},
      {"step at the end", step, 2.5f, {3, 0, 0, 0}},
      // Hermite with span 2: p = (-2t^3 + 3t^2) * 4 + (t^3 - t^2) * 6 * 2; at t = 0.5: 2 - 1.5 = 0.5.
      {"cubic midway uses the tangents", cubic, 1.0f, {0.5f, 0, 0, 0}},
      {"cubic on the last key", cubic, 2.0f, {4, 0, 0, 0}},
      {"slerp midway", turn, 0.5f, quat_vec(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)))},
      {"slerp a quarter in", turn, 0.25f, quat_vec(glm::angleAxis(glm::radians(22.5f), glm::vec3(0, 1, 0)))},
      {"slerp takes the short way", flipped, 0.5f,
       quat_vec(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const glm::vec4 got = sample_curve(row.curve, row.time);
    // q and -q are the same rotation, so either sign passes. This cannot hide a turn the long way
    // round: halfway it would stand at 135 degrees in the other direction, not at 45.
    const float sign =
        row.curve.property == AnimatedProperty::Rotation && glm::dot(got, row.expected) < 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(sign * got[i], row.expected[i], 1e-5f) << "component " << i;
  }
}

TEST(AnimSampling, SampleTimeWrapsWhenRepeatingAndClampsOnce) {
  // Repeating takes the remainder, 6.25 over 2 giving 0.25, while playing once clamps to both
  // ends. A duration of zero and an elapsed time that is not a number both give 0, so neither
  // reaches the curves as a bad time.
  struct Row {
    float elapsed, duration;
    bool repeat;
    float expected;
  } rows[] = {
      {0.5f, 2.0f, true, 0.5f},  {2.5f, 2.0f, true, 0.5f},   {6.25f, 2.0f, true, 0.25f},
      {2.5f, 2.0f, false, 2.0f}, {-1.0f, 2.0f, false, 0.0f}, {3.0f, 0.0f, true, 0.0f},
      {NAN, 2.0f, true, 0.0f},
  };
  for (const Row& row : rows) {
    EXPECT_FLOAT_EQ(sample_time(row.elapsed, row.duration, row.repeat), row.expected)
        << row.elapsed << " of " << row.duration << (row.repeat ? " repeating" : " once");
  }
}

// A rig of one node driven by one clip: x moves from 0 to 10 over one second.
struct PlayerRig {
  App app;
  Entity player;
  Entity node;
  AnimationNodeIndex clip_node = 0;

  // The parts are linked from the inside out: the graph holds the clip's handle, the player the
  // graph's, and the node names the player's entity. The player must therefore be spawned before
  // the node.
  PlayerRig() {
    app.use_manual_clock(std::chrono::milliseconds(250));
    app.add_plugin(AnimationPlugin{});
    auto& clips = app.world().init_resource<AssetStore<AnimationClip>>();
    auto& graphs = app.world().init_resource<AssetStore<AnimationGraph>>();
    AnimationClip clip;
    clip.name = "slide";
    clip.duration = 1.0f;
    // The clip's target and the node carry this same id. The match is what lets the clip drive the
    // node; with different ids x would stay at 0.
    const AnimationTargetId id = target_id_from_path({});
    clip.targets.push_back({id,
                            "",
                            {curve(AnimatedProperty::Translation, Interpolation::Linear, {0, 1},
                                   {{0, 0, 0, 0}, {10, 0, 0, 0}})}});
    AnimationGraph graph;
    clip_node = graph.add_clip(clips.add(std::move(clip)), 1.0f);
    player = app.world().spawn(AnimationPlayer{}, AnimationGraphRef{graphs.add(std::move(graph))});
    node = app.world().spawn(Transform{}, AnimatedNode{id, player});
  }
  // Looks the player up on every call, so no pointer is kept across updates. The entity must still
  // have its AnimationPlayer, as the result is used unchecked.
  AnimationPlayer& controls() { return *app.world().get_mut<AnimationPlayer>(player); }
  float x() const { return app.world().get<Transform>(node)->translation.x; }
};

TEST(AnimPlayer, RepeatWrapsAndOnceClampsAndReportsFinished) {
  PlayerRig looping;
  looping.controls().play(looping.clip_node).repeating();
  PlayerRig once;
  once.controls().play(once.clip_node);
  // 0.25 s per frame.
  const float looping_x[] = {2.5f, 5.0f, 7.5f, 0.0f, 2.5f, 5.0f};
  // Both clips reach their full second in the fourth frame: the looping one wraps to x = 0 there,
  // the other stays at 10.
  const float once_x[] = {2.5f, 5.0f, 7.5f, 10.0f, 10.0f, 10.0f};
  for (int frame = 0; frame < 6; ++frame) {
    looping.app.update();
    once.app.update();
    EXPECT_NEAR(looping.x(), looping_x[frame], 1e-4f) << "frame " << frame;
    EXPECT_NEAR(once.x(), once_x[frame], 1e-4f) << "frame " << frame;
    EXPECT_FALSE(looping.controls().find(looping.clip_node)->finished);
    // Frame 3 ends at 4 * 0.25 = 1 second, so reaching the duration exactly already counts as
    // finished.
    EXPECT_EQ(once.controls().find(once.clip_node)->finished, frame >= 3) << "frame " << frame;
  }
  EXPECT_TRUE(once.controls().all_finished());
}

TEST(AnimPlayer, PauseAndSeekHoldThePoseUntilResumed) {
  PlayerRig rig;
  rig.controls().play(rig.clip_node).repeating();
  rig.app.update();  // 0.25 s
  rig.controls().pause_all();
  rig.app.update();
  rig.app.update();
  EXPECT_NEAR(rig.x(), 2.5f, 1e-4f);
  // Seeking works while paused: the next update poses the node at 0.6 * 10 = 6, and the second one
  // must not move the time on.
  rig.controls().seek_all(0.6f);
  rig.app.update();
  rig.app.update();
  EXPECT_NEAR(rig.x(), 6.0f, 1e-4f);
  EXPECT_FLOAT_EQ(rig.controls().find(rig.clip_node)->elapsed, 0.6f);
  rig.controls().resume_all();
  // Time goes on from the sought position, not from where the pause began: 0.6 + 0.25 = 0.85, so x
  // = 8.5.
  rig.app.update();
  EXPECT_NEAR(rig.x(), 8.5f, 1e-4f);
  rig.controls().stop_all();
  EXPECT_FALSE(rig.controls().is_playing(rig.clip_node));
  rig.app.update();
  EXPECT_NEAR(rig.x(), 8.5f, 1e-4f) << "a stopped player leaves the last pose";
}

TEST(AnimPlayer, PlayRestartsANodeFromItsBeginning) {
  PlayerRig rig;
  rig.controls().play(rig.clip_node).repeating();
  rig.app.update();
  rig.app.update();
  rig.app.update();
  // Three updates have brought the clip to 0.75 s. Playing it again resets the time at once, drops
  // the repeat flag because this call does not ask for it, and reuses the entry, so the node is
  // not active twice.
  rig.controls().play(rig.clip_node);
  EXPECT_FLOAT_EQ(rig.controls().find(rig.clip_node)->elapsed, 0.0f);
  EXPECT_FALSE(rig.controls().find(rig.clip_node)->repeat);
  EXPECT_EQ(rig.controls().active().size(), 1u);
}

}  // namespace
