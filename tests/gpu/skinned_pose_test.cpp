// A generated hero posed by a clip of the shared clip file, through the real window, renderer and GPU
// skinning (under Xvfb): two moments of the two-handed strike give two different pictures of the same
// body standing in the same place.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/anim/graph.hpp"
#include "engine/anim/player.hpp"
#include "engine/ecs/name.hpp"
#include "tests/client/temp_dir.hpp"
#include "tests/gpu/model_stage.hpp"
#include "tests/gpu/shot.hpp"

namespace engine {
namespace {

using gpu_test::Shot;

constexpr uint32_t kSize = 320;
constexpr int kBodyTolerance = 60;  // colour distance from the background that counts as the model

// Where the model shows in a picture: its pixels, how many lie outside the central region, its box.
struct Silhouette {
  int pixels = 0;
  int outside = 0;
  int left = kSize, top = kSize, right = -1, bottom = -1;
  double centre_x = 0.0;
};

bool is_model(const Shot& shot, int x, int y) {
  return gpu_test::distance(shot.at(x, y), gpu_test::stage_background_rgb) > kBodyTolerance;
}

Silhouette silhouette(const Shot& shot) {
  Silhouette s;
  const int margin_x = shot.width() * 3 / 20;
  const int margin_y = shot.height() / 10;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (!is_model(shot, x, y)) continue;
      ++s.pixels;
      s.centre_x += x;
      const bool central =
          x >= margin_x && x < shot.width() - margin_x && y >= margin_y && y < shot.height() - margin_y;
      s.outside += central ? 0 : 1;
      s.left = std::min(s.left, x);
      s.right = std::max(s.right, x);
      s.top = std::min(s.top, y);
      s.bottom = std::max(s.bottom, y);
    }
  }
  if (s.pixels > 0) s.centre_x /= s.pixels;
  return s;
}

Entity named_below(World& world, Entity holder, const std::string& name) {
  for (auto [entity, label] : world.query<Entity, const Name>()) {
    if (label.value == name && is_ancestor_or_self(world, holder, entity)) return entity;
  }
  return Entity{};
}

TEST(SkinnedPose, TwoMomentsOfAClipPoseTheBodyDifferentlyInThePlaceItStands) {
  client::TempDir dir;
  App app;
  gpu_test::build_stage(app, TOVRANE_ASSET_DIR, kSize, kSize);
  World& world = app.world();
  const Entity body = gpu_test::spawn_model(world, "models/player.glb");
  // The two-handed strike: arms raised high over the head early on, swung down and forward later.
  const auto strike = world.resource_mut<AssetServer>()->load<AnimationClip>("models/anims.glb#Animation5");
  ASSERT_TRUE(gpu_test::settle(app, {body}));
  world.resource<AssetServer>()->wait_for_workers();
  app.update();
  const AnimationClip* clip = world.resource<AssetStore<AnimationClip>>()->get(strike);
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(clip->name, "attack_2h");

  // Frame the body from the front right, a little above, by its rest-pose bounds.
  const auto bounds = gpu_test::model_bounds(world, body);
  ASSERT_TRUE(bounds.has_value());
  Camera3d camera;
  const float radius = glm::length(bounds->half_extents());
  const float distance = radius / (0.6f * std::tan(camera.projection.fov / 2.0f));
  const glm::vec3 toward_eye = glm::normalize(glm::vec3(0.8f, 0.3f, 1.0f));
  world.spawn(camera, gpu_test::looking_at(bounds->center() + toward_eye * distance, bounds->center()));

  // Clips drive the rig by node-name paths below the player on the rig's top node.
  const Entity rig = named_below(world, body, "Armature");
  ASSERT_FALSE(rig.is_null());
  ASSERT_NE(world.get<AnimationPlayer>(rig), nullptr);
  AnimationGraph graph;
  const AnimationNodeIndex node = graph.add_clip(strike, 1.0f);
  world.insert(rig, AnimationGraphRef{world.resource_mut<AssetStore<AnimationGraph>>()->add(graph)});
  world.get_mut<AnimationPlayer>(rig)->play(node);
  world.get_mut<AnimationPlayer>(rig)->pause_all();

  const float moments[2] = {0.4f * clip->duration, 0.7f * clip->duration};
  std::filesystem::path paths[2];
  for (int i = 0; i < 2; ++i) {
    world.get_mut<AnimationPlayer>(rig)->seek_all(moments[i]);
    app.update();
    paths[i] = dir.path() / ("pose_" + std::to_string(i) + ".png");
    ASSERT_TRUE(gpu_test::capture(app, paths[i])) << paths[i];
  }
  const Shot raised(paths[0]);
  const Shot lowered(paths[1]);
  ASSERT_TRUE(raised.loaded());
  ASSERT_TRUE(lowered.loaded());
  ASSERT_EQ(raised.width(), static_cast<int>(kSize));
  ASSERT_EQ(raised.height(), static_cast<int>(kSize));

  // Both pictures show the body, well inside the frame.
  const Silhouette a = silhouette(raised);
  const Silhouette b = silhouette(lowered);
  for (const Silhouette* s : {&a, &b}) {
    EXPECT_GT(s->pixels, static_cast<int>(kSize * kSize / 25));
    EXPECT_LT(s->outside, s->pixels / 50)
        << s->outside << " of " << s->pixels << " model pixels near the edges";
  }
  // The pose changed: a good share of the picture differs.
  int changed = 0;
  for (int y = 0; y < raised.height(); ++y) {
    for (int x = 0; x < raised.width(); ++x) {
      changed += gpu_test::distance(raised.at(x, y), lowered.at(x, y)) > kBodyTolerance ? 1 : 0;
    }
  }
  EXPECT_GT(changed, static_cast<int>(kSize * kSize / 50));
  // The body did not move: it stands on the same feet, about the same middle.
  EXPECT_NEAR(a.bottom, b.bottom, 12);
  EXPECT_NEAR(a.centre_x, b.centre_x, 24.0);
  EXPECT_LT(a.top, b.top) << "the raised arms reach higher";
  std::fprintf(
      stderr,
      "pose shots: %d and %d model pixels, %d changed; boxes x %d..%d y %d..%d and x %d..%d y %d..%d\n",
      a.pixels, b.pixels, changed, a.left, a.right, a.top, a.bottom, b.left, b.right, b.top, b.bottom);
}

}  // namespace
}  // namespace engine
