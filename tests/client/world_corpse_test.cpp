/*
 * Checks that a corpse falls over and comes to rest with its lowest mesh corner on the ground. One
 * system turns the corpse while it has a CorpseTumble, and the other shifts its height from the
 * world placements of the meshes below it. Transform propagation supplies those placements, and
 * the grounding sees them one frame late, so the tests run further frames before they read a
 * height.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "client/world/corpse_settle.hpp"
#include "client/world/sync_entities.hpp"
#include "engine/app/app.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "tests/client/pi.hpp"

namespace client {
namespace {

float angle_between(const glm::quat& a, const glm::quat& b) {
  // Both inputs must be unit quaternions. The absolute value treats q and -q as the same rotation,
  // and the min keeps a dot product rounded to just above 1 out of acos, which would return NaN.
  return 2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b))));
}

// The two corpse systems with the real transform propagation, in frames of 1/64 s.
struct CorpseApp {
  engine::App app;
  CorpseApp() {
    app.use_manual_clock(std::chrono::microseconds(15625));
    app.add_plugin(engine::TransformPlugin{});
    app.add_systems(engine::Update, engine::system<&corpse_tumble_system>(),
                    engine::system<&corpse_ground_system>());
  }
  engine::World& world() { return app.world(); }
};

TEST(CorpseTumble, EasesOutOverHalfASecondAndEndsLying) {
  const float yaw = 0.8f;
  // Carries the same yaw as the corpse, so the angle measured against it is the fall alone.
  const glm::quat upright = glm::angleAxis(yaw, glm::vec3{0, 1, 0});
  // Half the fall angle at progress 1 - 0.5^(1/3).
  EXPECT_NEAR(angle_between(tumble_rotation(yaw, 1.0f - std::cbrt(0.5f)), upright), PI / 4.0f, 1e-5f);

  CorpseApp c;
  const engine::Entity corpse = c.world().spawn(CorpseTumble{}, YawTarget{yaw}, engine::Transform{});
  for (int frame = 1; frame <= 29; ++frame) {
    c.app.update();
    // The component is removed in the frame the corpse lands, so its presence tells whether the
    // fall is still going on.
    const bool falling = c.world().get<CorpseTumble>(corpse) != nullptr;
    // 28 frames are 0.4375 s, 29 are 0.453 s.
    ASSERT_EQ(falling, frame < 29) << "frame " << frame;
    // 6 frames are 0.094 s: about half way down.
    if (frame == 6) {
      // The fall ends between 0.4375 and 0.453 s, which puts 0.094 s at a progress of about 0.21.
      // Cubic easing gives 1 - 0.79^3, about 0.51 of the right angle.
      EXPECT_NEAR(angle_between(c.world().get<engine::Transform>(corpse)->rotation, upright), PI / 4.0f,
                  0.01f);
    }
  }
  // Compared exactly: the last frame must land on the lying pose itself, not merely close to it.
  EXPECT_EQ(c.world().get<engine::Transform>(corpse)->rotation, lying_rotation(yaw));
}

TEST(CorpseGround, PutsTheLowestCornerOfAnyDescendantOnTheGroundInOneFrame) {
  CorpseApp c;
  engine::World& w = c.world();
  // Without a CorpseTumble only the grounding moves this corpse. Its scale of 0.9 also shrinks the
  // offsets and boxes below it, so the drop has to be worked out in world space.
  const engine::Entity corpse = w.spawn(
      engine::Transform{glm::vec3{0, 4, 0}, glm::quat{1, 0, 0, 0}, glm::vec3{0.9f}}, CorpseGround{1.5f});
  // Has no box of its own, so the leg must be found through it as a grandchild of the corpse.
  const engine::Entity body = w.spawn(engine::Transform{});
  const engine::Entity leg =
      w.spawn(engine::Transform{glm::vec3{0.5f, -1.0f, 0.0f},
                                glm::angleAxis(0.7f, glm::normalize(glm::vec3{1, 0, 1}))},
              engine::Aabb{{-0.2f, -0.8f, -0.3f}, {0.2f, 0.8f, 0.3f}});
  ASSERT_TRUE(engine::set_parent(w, body, corpse));
  ASSERT_TRUE(engine::set_parent(w, leg, body));

  // The first frame gives the meshes their world placements; until then the spawn height holds.
  c.app.update();
  EXPECT_EQ(w.get<engine::Transform>(corpse)->translation.y, 4.0f);
  c.app.update();
  // The whole drop happens in this one frame. The three frames after it check that the correction
  // is not applied again.
  const float settled = w.get<engine::Transform>(corpse)->translation.y;
  EXPECT_LT(settled, 4.0f);
  for (int i = 0; i < 3; ++i) {
    c.app.update();
    EXPECT_NEAR(w.get<engine::Transform>(corpse)->translation.y, settled, 1e-5f);
  }
  // The lowest of the eight corners, in the placement the propagation gave.
  const glm::mat4& m = w.get<engine::WorldTransform>(leg)->matrix;
  float lowest = 1e9f;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick a side on each axis: i = 5 sets the x and z bits and gives (0.2, -0.8,
    // 0.3).
    const glm::vec3 corner{i & 1 ? 0.2f : -0.2f, i & 2 ? 0.8f : -0.8f, i & 4 ? 0.3f : -0.3f};
    lowest = std::min(lowest, (m * glm::vec4(corner, 1.0f)).y);
  }
  EXPECT_NEAR(lowest, 1.5f, 1e-5f);
}

// The lowest world height of a box's eight corners in the placement the propagation gave.
float lowest_corner(engine::World& w, engine::Entity mesh) {
  // Both components are dereferenced unchecked, so the mesh needs a box and at least one
  // propagation behind it. A turned box can have any of its corners lowest, hence the test of all
  // eight.
  const glm::mat4& m = w.get<engine::WorldTransform>(mesh)->matrix;
  const engine::Aabb& box = *w.get<engine::Aabb>(mesh);
  float lowest = 1e9f;
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner{i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                           i & 4 ? box.max.z : box.min.z};
    lowest = std::min(lowest, (m * glm::vec4(corner, 1.0f)).y);
  }
  return lowest;
}

// A corpse left lying still is grounded again by whatever moves it or what lies under it.
TEST(CorpseGround, ASettledCorpseIsGroundedAgainWhenItsPoseOrGroundChanges) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below capture nothing and are handed the world,
    // corpse and leg instead.
    void (*change)(engine::World&, engine::Entity corpse, engine::Entity leg);
    float ground;
  };
  const Case cases[] = {
      {"a mesh below moves",
       [](engine::World& w, engine::Entity, engine::Entity leg) {
         w.get_mut<engine::Transform>(leg)->rotation = glm::angleAxis(1.2f, glm::vec3{0, 0, 1});
       },
       1.5f},
      {"the ground height changes",
       [](engine::World& w, engine::Entity corpse, engine::Entity) {
         w.get_mut<CorpseGround>(corpse)->ground_y = 0.25f;
       },
       0.25f},
      {"it falls again",
       [](engine::World& w, engine::Entity corpse, engine::Entity) { w.insert(corpse, CorpseTumble{0.0f}); },
       1.5f},
      {"a lower mesh comes",
       [](engine::World& w, engine::Entity, engine::Entity leg) {
         // This box reaches down to -2.1 in the leg's space, past the leg's own -0.8, so it
         // becomes the new lowest point and the corpse has to rise.
         const engine::Entity foot = w.spawn(engine::Transform{glm::vec3{0.0f, -2.0f, 0.0f}},
                                             engine::Aabb{{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}});
         ASSERT_TRUE(engine::set_parent(w, foot, leg));
       },
       1.5f},
  };
  for (const Case& test : cases) {
    CorpseApp c;
    engine::World& w = c.world();
    // The YawTarget gives a heading to the case that falls again.
    const engine::Entity corpse =
        w.spawn(engine::Transform{glm::vec3{0, 4, 0}, glm::quat{1, 0, 0, 0}, glm::vec3{0.9f}},
                CorpseGround{1.5f}, YawTarget{0.3f});
    const engine::Entity leg = w.spawn(engine::Transform{glm::vec3{0.5f, -1.0f, 0.0f}},
                                       engine::Aabb{{-0.2f, -0.8f, -0.3f}, {0.2f, 0.8f, 0.3f}});
    ASSERT_TRUE(engine::set_parent(w, leg, corpse));
    // Four frames let the corpse settle first, so the change meets one already at rest.
    for (int i = 0; i < 4; ++i)
      c.app.update();
    test.change(w, corpse, leg);
    // The fall takes 29 frames; a few more let the grounding catch up with the last pose.
    for (int i = 0; i < 40; ++i)
      c.app.update();
    float lowest = 1e9f;
    // Takes in the boxes of the whole world, so the foot added by the last case counts as well as
    // the leg.
    for (auto [mesh, box] : w.query<engine::Entity, const engine::Aabb>())
      lowest = std::min(lowest, lowest_corner(w, mesh));
    EXPECT_NEAR(lowest, test.ground, 1e-4f) << test.name;
  }
}

}  // namespace
}  // namespace client
