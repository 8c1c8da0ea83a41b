/*
 * Checks what the renderer works out about views: which objects a camera sees, which joint
 * matrices a frame needs, and how points map between world and viewport. The culling tests build
 * an App, change transforms or assets, run update and read the ViewVisibility flags it leaves on
 * the entities. The extraction test calls extract_frame and cull_frame directly on a bare World,
 * so it supplies world placements itself. The projection tests are plain calls with no world at
 * all.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/task_pool.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material_plugin.hpp"
#include "engine/render/render_frame.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/view_visibility.hpp"
#include "engine/scene/aabb.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/scene/skin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/window/headless_window_plugin.hpp"

namespace engine {
namespace {

// The rotation turns -Z towards the target. Eye and target must differ, and the line between them
// must not be vertical, or the direction or the sideways axis has no length.
WorldTransform camera_at(glm::vec3 eye, glm::vec3 target) {
  Transform transform = from_translation(eye);
  transform.rotation = glm::quatLookAtRH(glm::normalize(target - eye), glm::vec3(0, 1, 0));
  return WorldTransform{to_matrix(transform)};
}

TEST(Culling, ObjectBehindTheCameraIsNotVisibleInAnyView) {
  App app;
  app.add_plugins(HeadlessWindowPlugin(), TransformPlugin{}, RenderPlugin{});
  auto& materials = app.world().init_resource<AssetStore<StandardMaterial>>();
  const auto material = materials.add(StandardMaterial{});
  // Just an id, with no mesh stored under it: the Aabb component given to each object supplies the
  // bounds.
  const auto mesh = make_handle<Mesh>();
  const Aabb unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
  app.world().spawn(Camera3d{}, Transform{});  // at the origin, looking along -Z
  const Entity ahead = app.world().spawn(from_translation({0, 0, -5}), MeshRef{mesh},
                                         MaterialRef<StandardMaterial>{material}, unit);
  const Entity behind = app.world().spawn(from_translation({0, 0, 5}), MeshRef{mesh},
                                          MaterialRef<StandardMaterial>{material}, unit);
  // At depth 5 a sideways offset of 40 is about 83 degrees off the view axis, far outside the
  // view.
  const Entity beside = app.world().spawn(from_translation({40, 0, -5}), MeshRef{mesh},
                                          MaterialRef<StandardMaterial>{material}, unit);
  // A box that straddles the edge of the view counts as seen.
  const Entity straddling = app.world().spawn(from_translation({0, 0, 0.2f}), MeshRef{mesh},
                                              MaterialRef<StandardMaterial>{material}, unit);
  app.update();
  ASSERT_NE(app.world().get<ViewVisibility>(ahead), nullptr);
  EXPECT_TRUE(app.world().get<ViewVisibility>(ahead)->visible);
  EXPECT_FALSE(app.world().get<ViewVisibility>(behind)->visible);
  EXPECT_FALSE(app.world().get<ViewVisibility>(beside)->visible);
  // Its centre is behind the camera, but the box spans z -0.3 to 0.7 and so reaches in front.
  EXPECT_TRUE(app.world().get<ViewVisibility>(straddling)->visible);

  // The flag follows the object as it moves into view.
  app.world().get_mut<Transform>(behind)->translation = {0, 0, -8};
  app.update();
  EXPECT_TRUE(app.world().get<ViewVisibility>(behind)->visible);
}

// The cull notes which materials are present and keeps the note between frames: a material that
// arrives or goes must still be seen on the next frame.
TEST(Culling, AMaterialThatArrivesOrGoesCountsFromTheNextFrame) {
  // A fresh id, and one too far out for the note to be a table by id.
  for (const AssetId id : {make_handle<StandardMaterial>().id, AssetId{1} << 30}) {
    SCOPED_TRACE(id);
    App app;
    app.add_plugins(HeadlessWindowPlugin(), TransformPlugin{}, RenderPlugin{});
    auto& materials = app.world().init_resource<AssetStore<StandardMaterial>>();
    // The store holds another material, so it is the missing id that keeps the box out, not an
    // empty store.
    materials.add(StandardMaterial{});
    const Handle<StandardMaterial> late{id};
    const Aabb unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    app.world().spawn(Camera3d{}, Transform{});
    const Entity box = app.world().spawn(from_translation({0, 0, -5}), MeshRef{make_handle<Mesh>()},
                                         MaterialRef<StandardMaterial>{late}, unit);
    app.update();
    // With its material absent the box is passed over and gets no flag, not even a false one.
    EXPECT_EQ(app.world().get<ViewVisibility>(box), nullptr);

    app.world().resource_mut<AssetStore<StandardMaterial>>()->insert(late, StandardMaterial{});
    app.update();
    ASSERT_NE(app.world().get<ViewVisibility>(box), nullptr);
    EXPECT_TRUE(app.world().get<ViewVisibility>(box)->visible);
    // Out of view while the material is still there, so that the flag is false before the removal
    // below.
    app.world().get_mut<Transform>(box)->translation = {0, 0, 6};
    app.update();
    EXPECT_FALSE(app.world().get<ViewVisibility>(box)->visible);

    // Without its material it is no longer culled: moved into view, its flag stays as it was.
    app.world().resource_mut<AssetStore<StandardMaterial>>()->remove(late);
    // A cull of the box would now turn the flag true; still false means it was passed over.
    app.world().get_mut<Transform>(box)->translation = {0, 0, -5};
    app.update();
    EXPECT_FALSE(app.world().get<ViewVisibility>(box)->visible);
  }
}

// Culled in pieces over threads, the flags come out as on one thread, new ones inserted in the same
// order and flipped ones seen by a change filter.
TEST(Culling, ManyThreadsFlagAsOneDoes) {
  // The same scene at a chosen thread count. The world member refers to the app beside it and must
  // be declared after it, as members are initialised in that order.
  struct Scene {
    App app;
    World& world = app.world();
    Entity camera;
    std::vector<Entity> boxes;
    explicit Scene(std::size_t threads) {
      app.insert_resource(TaskPool(threads));
      app.add_plugins(HeadlessWindowPlugin(), TransformPlugin{}, RenderPlugin{});
      auto& materials = world.init_resource<AssetStore<StandardMaterial>>();
      const auto material = materials.add(StandardMaterial{});
      const Aabb unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
      camera = world.spawn(Camera3d{}, Transform{});
      for (int i = 0; i < 300; ++i) {
        // Odd boxes lie ahead and even ones behind: i = 3 gives z -8, i = 2 gives z 7. That is 150
        // on either side.
        const float z = i % 2 ? -5.0f - static_cast<float>(i % 40) : 5.0f + static_cast<float>(i % 40);
        boxes.push_back(world.spawn(from_translation({static_cast<float>(i % 7) - 3.0f, 0, z}),
                                    MeshRef{make_handle<Mesh>()}, MaterialRef<StandardMaterial>{material},
                                    unit));
      }
    }
    // Runs one update and counts the flags marked as changed by it: the tick taken beforehand
    // starts the window the change filter looks at.
    std::size_t frame() {
      const Tick before = world.change_tick();
      app.update();
      return world.query<Entity, Changed<ViewVisibility>>(SystemTicks{before, world.change_tick()}).count();
    }
  };
  Scene serial(1), shared(4);
  EXPECT_EQ(shared.frame(), serial.frame());
  for (Scene* scene : {&serial, &shared})
    scene->world.get_mut<Transform>(scene->camera)->rotation = glm::angleAxis(3.14159f, glm::vec3(0, 1, 0));
  const std::size_t flipped = serial.frame();
  // Without this, two scenes in which nothing changes would count as equal.
  EXPECT_GT(flipped, 100u) << "turned around, the camera sees the other half";
  EXPECT_EQ(shared.frame(), flipped);
  for (std::size_t i = 0; i < serial.boxes.size(); ++i) {
    EXPECT_EQ(shared.world.get<ViewVisibility>(shared.boxes[i])->visible,
              serial.world.get<ViewVisibility>(serial.boxes[i])->visible)
        << i;
  }
}

// The cull keeps where each mesh's placement and visibility sit in their pools; despawns move other
// meshes' values into the gaps, so each flag must still follow its own box.
TEST(Culling, FlagsFollowTheirOwnBoxesAfterDespawnsMoveThePools) {
  App app;
  World& world = app.world();
  app.add_plugins(HeadlessWindowPlugin(), TransformPlugin{}, RenderPlugin{});
  auto& materials = world.init_resource<AssetStore<StandardMaterial>>();
  const auto material = materials.add(StandardMaterial{});
  const Aabb unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
  world.spawn(Camera3d{}, Transform{});  // looking along -Z
  std::vector<Entity> boxes;
  for (int i = 0; i < 40; ++i) {
    // Boxes in view and out of view alternate, so a flag that lands on a neighbour is likely to be
    // wrong and noticed.
    boxes.push_back(world.spawn(from_translation({0, 0, i % 2 ? -5.0f : 5.0f}), MeshRef{make_handle<Mesh>()},
                                MaterialRef<StandardMaterial>{material}, unit));
    // Placed far out of view between the boxes, so that the placements' pool moves unlike the meshes'.
    world.spawn(from_translation({500, 0, -5}));
  }
  app.update();
  app.update();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    despawn_recursive(world, boxes.front());
    boxes.erase(boxes.begin());
    // Every box crosses to the other side of the camera.
    for (const Entity box : boxes)
      world.get_mut<Transform>(box)->translation.z *= -1.0f;
    app.update();
    // The expected flag comes from the box's own z: below zero is ahead of the camera. As each z
    // has just changed sign, a flag left from the round before fails too.
    for (const Entity box : boxes)
      EXPECT_EQ(world.get<ViewVisibility>(box)->visible, world.get<Transform>(box)->translation.z < 0.0f)
          << box.index;
  }
}

// Skinning matrices are made only for skins some view draws, once per skin and set of joints; a frame
// that draws nothing only culls.
TEST(Extraction, JointMatricesOnlyForDrawnSkinsOncePerSkinAndNoneWhenOnlyCulling) {
  // No plugins run here, so entities are given WorldTransform directly instead of Transform.
  World world;
  auto& materials = world.init_resource<AssetStore<StandardMaterial>>();
  const MaterialRef<StandardMaterial> material{materials.add(StandardMaterial{})};
  const MeshRef mesh{make_handle<Mesh>()};
  const Entity hip = world.spawn(WorldTransform{to_matrix(from_translation({0, 1, -5}))});
  const Entity knee = world.spawn(WorldTransform{to_matrix(from_translation({0, 0.5f, -5}))});
  // Moves a vertex down by 1 before the joint's placement applies: hip times bind ends at (0, 0,
  // -5), knee times bind at (0, -0.5, -5).
  const glm::mat4 bind = to_matrix(from_translation({0, -1, 0}));
  const SkinnedMesh body{{hip, knee}, {bind, bind}, make_handle<Skin>()};
  // Same skin with the joints swapped: it cannot share the matrices, because sharing goes by skin
  // and joints together. That makes two sets of two, the 4 expected below.
  SkinnedMesh other_joints = body;
  other_joints.joints = {knee, hip};
  const Entity shirt = world.spawn(WorldTransform{}, mesh, material, body);
  const Entity trousers = world.spawn(WorldTransform{}, mesh, material, body);
  world.spawn(WorldTransform{}, mesh, material, other_joints);
  const Entity camera = world.spawn(Camera3d{}, WorldTransform{});

  RenderFrame frame;
  extract_frame(world, {64, 64}, frame);
  ASSERT_EQ(frame.draws.size(), 3u);
  EXPECT_EQ(frame.joint_matrices.size(), 4u) << "the shirt and the trousers share theirs";
  EXPECT_EQ(frame.draws[0].joint_offset, frame.draws[1].joint_offset);
  // Matrices follow the order of the joints, so offset + 1 is the knee.
  EXPECT_EQ(frame.joint_matrices[frame.draws[1].joint_offset + 1],
            world.get<WorldTransform>(knee)->matrix * bind);
  EXPECT_EQ(frame.views.front().opaque.size(), 3u);

  // Given the same frame, still filled from the extraction: the cull must leave no draws or
  // matrices in it, yet still write the flags.
  cull_frame(world, {64, 64}, frame);
  EXPECT_TRUE(frame.draws.empty());
  EXPECT_TRUE(frame.joint_matrices.empty());
  EXPECT_TRUE(frame.views.front().opaque.empty());
  EXPECT_TRUE(world.get<ViewVisibility>(shirt)->visible);

  world.despawn(camera);
  extract_frame(world, {64, 64}, frame);
  EXPECT_TRUE(frame.joint_matrices.empty()) << "no view draws them";
  // The trousers were drawn while there was a camera; without one their flag must be false.
  EXPECT_FALSE(world.get<ViewVisibility>(trousers)->visible);
}

// A material type as a game would define it: shader_path names its shader and describe turns the
// values into a CustomMaterial, here one uniform and blending.
struct GlowMaterial {
  glm::vec4 color{1.0f};
  static std::string_view shader_path() { return "shaders/glow.glsl"; }
  void describe(CustomMaterial& out) const {
    out.uniforms.push_back({"u_color", color});
    out.alpha_mode = AlphaMode::Blend;
  }
};

TEST(Culling, GameMaterialTypesAreSeenAndCulledLikeTheOthers) {
  App app;
  app.add_plugins(HeadlessWindowPlugin(), TransformPlugin{}, RenderPlugin{}, MaterialPlugin<GlowMaterial>{});
  const auto material = app.world().resource_mut<AssetStore<GlowMaterial>>()->add(GlowMaterial{});
  const Aabb unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
  app.world().spawn(Camera3d{}, Transform{});
  const Entity ahead = app.world().spawn(from_translation({0, 0, -5}), MeshRef{make_handle<Mesh>()},
                                         MaterialRef<GlowMaterial>{material}, unit);
  const Entity behind = app.world().spawn(from_translation({0, 0, 5}), MeshRef{make_handle<Mesh>()},
                                          MaterialRef<GlowMaterial>{material}, unit);
  app.update();
  ASSERT_NE(app.world().get<ViewVisibility>(ahead), nullptr);
  EXPECT_TRUE(app.world().get<ViewVisibility>(ahead)->visible);
  EXPECT_FALSE(app.world().get<ViewVisibility>(behind)->visible);
}

TEST(CameraProjection, WorldToViewportAndBackRoundTrip) {
  Camera3d camera;
  const WorldTransform transform = camera_at({3, 4, 10}, {0, 1, 0});
  const glm::vec2 viewport{640, 360};
  const std::vector<glm::vec3> points = {{0, 1, 0}, {2, 0, -3}, {-4, 2, 1}, {1, 5, 2}};
  for (const glm::vec3 point : points) {
    const auto projected = world_to_viewport(camera, transform, viewport, point);
    ASSERT_TRUE(projected.has_value());
    const auto ray = viewport_to_world(camera, transform, viewport, *projected);
    ASSERT_TRUE(ray.has_value());
    // The ray passes through the point it came from.
    const glm::vec3 to_point = point - ray->origin;
    // What is left of to_point after its part along the ray is taken away; its length is the
    // distance to the ray. This needs direction to have length 1.
    const glm::vec3 off_ray = to_point - ray->direction * glm::dot(to_point, ray->direction);
    EXPECT_LT(glm::length(off_ray), 1e-3f) << point.x << " " << point.y << " " << point.z;
    // The distance alone would also accept a point behind the origin of the ray.
    EXPECT_GT(glm::dot(to_point, ray->direction), 0.0f);
  }
  // The looked-at point lands in the middle; y grows downwards.
  const auto center = world_to_viewport(camera, transform, viewport, {0, 1, 0});
  EXPECT_NEAR(center->x, 320.0f, 1e-2f);
  EXPECT_NEAR(center->y, 180.0f, 1e-2f);
  const auto higher = world_to_viewport(camera, transform, viewport, {0, 2, 0});
  EXPECT_LT(higher->y, center->y);
}

TEST(CameraProjection, UnprojectablePointsGiveNone) {
  Camera3d camera;
  const WorldTransform transform = camera_at({0, 0, 0}, {0, 0, -1});
  EXPECT_FALSE(world_to_viewport(camera, transform, {640, 360}, {0, 0, 5}).has_value());      // behind
  EXPECT_FALSE(world_to_viewport(camera, transform, {640, 360}, {0, 0, -5000}).has_value());  // past far
  EXPECT_FALSE(world_to_viewport(camera, transform, {640, 360}, {NAN, 0, -5}).has_value());
  // A viewport without width or height has no pixels to map to or from.
  EXPECT_FALSE(world_to_viewport(camera, transform, {0, 360}, {0, 0, -5}).has_value());
  EXPECT_FALSE(viewport_to_world(camera, transform, {0, 0}, {0, 0}).has_value());
}

TEST(CameraProjection, LogicalViewportSizeFollowsTargetAndScale) {
  Window window;
  window.resolution.physical_width = 1280;
  window.resolution.physical_height = 720;
  window.resolution.scale_factor = 2.0f;
  AssetStore<Image> images;
  const auto picture =
      images.add(*make_image(280, 140, 1, ImageFormat::Rgba8Srgb, std::vector<uint8_t>(280 * 140 * 4)));
  Camera3d camera;
  // Physical size over scale: 1280 / 2 = 640 and 720 / 2 = 360.
  EXPECT_EQ(logical_viewport_size(camera, window, &images), glm::vec2(640, 360));
  camera.viewport = Viewport{{0, 0}, {200, 100}};
  // The viewport rectangle is in physical pixels too, so 200 by 100 halves to 100 by 50.
  EXPECT_EQ(logical_viewport_size(camera, window, &images), glm::vec2(100, 50));
  // Cleared so that the image's own size is measured next, to which the window's scale does not
  // apply.
  camera.viewport.reset();
  camera.target_image = picture;
  EXPECT_EQ(logical_viewport_size(camera, window, &images), glm::vec2(280, 140));
  // A handle with no image behind it: the size is unknown, which is reported as none and not as
  // the window's.
  camera.target_image = make_handle<Image>();
  EXPECT_FALSE(logical_viewport_size(camera, window, &images).has_value());
}

}  // namespace
}  // namespace engine
