// Transform propagation works out again only what changed: each case changes one thing in a world of
// two small rigs, and afterwards every placement matches the one computed from scratch.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/ext/quaternion_trigonometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/app/task_pool.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/transform/propagate.hpp"
#include "engine/transform/transform_plugin.hpp"

namespace engine {
namespace {

// A rig: root > hips > (leaf_a, leaf_b, bare > under_bare), where `bare` has no `Transform` of its own.
struct Rig {
  Entity root, hips, leaf_a, leaf_b, bare, under_bare;
};

Rig spawn_rig(World& world, glm::vec3 at, float scale) {
  Transform placed = from_translation(at);
  placed.rotation = glm::angleAxis(0.7f, glm::normalize(glm::vec3(0, 1, 0.3f)));
  placed.scale = glm::vec3(scale);
  Rig rig;
  rig.root = world.spawn(placed, Visibility::Inherited);
  rig.hips = spawn_child(world, rig.root, from_translation({0, 1, 0}), Visibility::Inherited);
  rig.leaf_a = spawn_child(world, rig.hips, from_translation({0.5f, 0, 0}), Visibility::Inherited);
  rig.leaf_b = spawn_child(world, rig.hips, from_translation({-0.5f, 0, 0}), Visibility::Inherited);
  rig.bare = spawn_child(world, rig.hips, Visibility::Inherited);
  rig.under_bare = spawn_child(world, rig.bare, from_translation({0, 0, 2}), Visibility::Inherited);
  return rig;
}

struct Crowd {
  App app;
  World& world = app.world();
  Rig one, two;

  Crowd() {
    app.add_plugin(TransformPlugin{});
    one = spawn_rig(world, {1, 0, 0}, 1.0f);
    two = spawn_rig(world, {-5, 0, 2}, 2.0f);
    app.update();
    app.update();
  }
  uint64_t recomputed() const { return world.resource<TransformPropagationStats>()->recomputed; }
  Tick changed_at(Entity e) const { return world.component_ticks<WorldTransform>(e)->changed; }
  bool visible(Entity e) const { return world.get<EffectiveVisibility>(e)->visible; }
};

void expect_matrix_near(const glm::mat4& actual, const glm::mat4& expected, const std::string& what) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(actual[c][r], expected[c][r], 1e-4f) << what << " [" << c << "][" << r << "]";
  }
}

void expect_all_placed(World& world) {
  for (auto [e, local] : world.query<Entity, const Transform>()) {
    const auto* placed = world.get<WorldTransform>(e);
    ASSERT_NE(placed, nullptr) << e.index;
    expect_matrix_near(placed->matrix, world_matrix_now(world, e), "entity " + std::to_string(e.index));
  }
}

TEST(TransformPropagation, RecomputesOnlyBelowWhatChanged) {
  struct Case {
    const char* what;
    std::function<void(Crowd&)> change;
    uint64_t recomputed;
    std::function<void(Crowd&)> check;
  };
  glm::mat4 kept(1.0f);
  Tick other_rig_stamp = 0;
  const Case cases[] = {
      {"nothing changed", [](Crowd&) {}, 0, {}},
      {"one leaf moved",
       [](Crowd& c) { c.world.get_mut<Transform>(c.one.leaf_a)->translation.z = 3; },
       1,
       {}},
      {"a rig root moved",
       [&](Crowd& c) {
         other_rig_stamp = c.changed_at(c.two.hips);
         kept = c.world.get<WorldTransform>(c.one.leaf_b)->matrix;
         c.world.get_mut<Transform>(c.one.root)->translation.x = 4;
       },
       5,  // all but `bare`, which has no placement of its own
       [&](Crowd& c) {
         EXPECT_NE(c.world.get<WorldTransform>(c.one.leaf_b)->matrix, kept);
         for (const Entity e : {c.two.root, c.two.hips, c.two.leaf_a, c.two.under_bare}) {
           EXPECT_LE(c.changed_at(e), other_rig_stamp);
         }
       }},
      {"re-parented with set_parent", [](Crowd& c) { set_parent(c.world, c.one.leaf_a, c.two.hips); }, 1,
       [](Crowd& c) {
         expect_matrix_near(c.world.get<WorldTransform>(c.one.leaf_a)->matrix,
                            c.world.get<WorldTransform>(c.two.hips)->matrix *
                                to_matrix(*c.world.get<Transform>(c.one.leaf_a)),
                            "new placement");
       }},
      {"re-parented with set_parent_in_place",
       [&](Crowd& c) {
         kept = c.world.get<WorldTransform>(c.one.leaf_a)->matrix;
         set_parent_in_place(c.world, c.one.leaf_a, c.two.hips);
       },
       1,
       [&](Crowd& c) {
         expect_matrix_near(c.world.get<WorldTransform>(c.one.leaf_a)->matrix, kept, "unchanged");
       }},
      {"middle node despawned", [](Crowd& c) { c.world.despawn(c.one.hips); }, 4,
       [](Crowd& c) {
         for (const Entity e : {c.one.leaf_a, c.one.leaf_b}) {
           EXPECT_FALSE(c.world.has<Parent>(e));
           expect_matrix_near(c.world.get<WorldTransform>(e)->matrix, to_matrix(*c.world.get<Transform>(e)),
                              "root");
         }
       }},
      {"Transform inserted where there was none",
       [](Crowd& c) {
         c.world.insert(c.one.bare, from_translation({0, 0, -1}));
       },
       2, [](Crowd& c) { EXPECT_TRUE(c.world.has<WorldTransform>(c.one.bare)); }},
      {"parent hidden, then shown again",
       [](Crowd& c) {
         *c.world.get_mut<Visibility>(c.one.hips) = Visibility::Hidden;
         c.app.update();
         EXPECT_EQ(c.recomputed(), 5u);
         EXPECT_FALSE(c.visible(c.one.leaf_a));
         EXPECT_FALSE(c.visible(c.one.under_bare));
         EXPECT_TRUE(c.visible(c.one.root));
         *c.world.get_mut<Visibility>(c.one.hips) = Visibility::Inherited;
       },
       5,
       [](Crowd& c) {
         EXPECT_TRUE(c.visible(c.one.leaf_a));
         EXPECT_TRUE(c.visible(c.one.under_bare));
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Crowd crowd;
    test.change(crowd);
    crowd.app.update();
    EXPECT_EQ(crowd.recomputed(), test.recomputed);
    if (test.check) test.check(crowd);
    expect_all_placed(crowd.world);
    crowd.app.update();
    EXPECT_EQ(crowd.recomputed(), 0u) << "a frame after the change";
  }
}

// Places span many words of the dirty marks; moves nest (a root and its own hips) and fall on both
// sides of word boundaries.
TEST(TransformPropagation, WorksOutScatteredMovesInACrowdOfRigs) {
  App app;
  World& world = app.world();
  app.add_plugin(TransformPlugin{});
  std::vector<Rig> rigs;
  for (int i = 0; i < 30; ++i)
    rigs.push_back(spawn_rig(world, {static_cast<float>(i), 0, 0}, 1.0f + 0.1f * static_cast<float>(i)));
  app.update();
  app.update();
  world.get_mut<Transform>(rigs[3].leaf_a)->translation.y = 2;
  world.get_mut<Transform>(rigs[10].root)->translation.z = 1;
  world.get_mut<Transform>(rigs[10].hips)->scale = glm::vec3(0.5f);
  world.get_mut<Transform>(rigs[11].hips)->translation.x = -1;
  world.get_mut<Transform>(rigs[29].root)->rotation = glm::angleAxis(1.2f, glm::vec3(1, 0, 0));
  app.update();
  EXPECT_EQ(world.resource<TransformPropagationStats>()->recomputed, 1u + 5u + 4u + 5u);
  expect_all_placed(world);
}

// Shared over threads, the work gives what one thread gives: the same placements to the bit, the same
// stamps, the same count, the new placements inserted, and a change filter that sees every write.
TEST(TransformPropagation, ManyThreadsPlaceAsOneDoes) {
  struct Run {
    App app;
    World& world = app.world();
    std::vector<Rig> rigs;
    explicit Run(std::size_t threads) {
      app.insert_resource(TaskPool(threads));
      app.add_plugin(TransformPlugin{});
      for (int i = 0; i < 200; ++i)
        rigs.push_back(spawn_rig(world, {static_cast<float>(i % 20), 0, static_cast<float>(i / 20)},
                                 1.0f + 0.01f * static_cast<float>(i)));
      app.update();
    }
    // Moves every third rig (a root, hips or a leaf by turns) and hangs a new leaf under one.
    std::size_t frame(int n) {
      const Tick before = world.change_tick();
      for (std::size_t i = static_cast<std::size_t>(n) % 3; i < rigs.size(); i += 3) {
        const Entity moved = i % 2 ? rigs[i].root : n % 2 ? rigs[i].hips : rigs[i].leaf_b;
        world.get_mut<Transform>(moved)->translation.y += 0.25f * static_cast<float>(n + 1);
      }
      spawn_child(world, rigs[static_cast<std::size_t>(n) * 7].leaf_a, from_translation({0, 0.5f, 0}));
      app.update();
      return world.query<Entity, Changed<WorldTransform>>(SystemTicks{before, world.change_tick()}).count();
    }
  };
  Run serial(1), shared(4);
  for (int n = 0; n < 4; ++n) {
    const std::size_t serial_changes = serial.frame(n);
    EXPECT_EQ(shared.frame(n), serial_changes) << "frame " << n;
    EXPECT_GT(serial_changes, 0u);
    EXPECT_EQ(shared.world.resource<TransformPropagationStats>()->recomputed,
              serial.world.resource<TransformPropagationStats>()->recomputed);
    for (auto [e, placed] : serial.world.query<Entity, const WorldTransform>()) {
      const auto* other = shared.world.get<WorldTransform>(e);
      ASSERT_NE(other, nullptr) << e.index;
      EXPECT_EQ(other->matrix, placed.matrix) << e.index;
      EXPECT_EQ(shared.world.component_ticks<WorldTransform>(e)->changed,
                serial.world.component_ticks<WorldTransform>(e)->changed);
    }
  }
  expect_all_placed(shared.world);
}

// The propagation keeps where each entity's values sit in their pools between frames; a despawn moves
// the last values into the gap and a newcomer or a lost `Transform` changes the pool too, so every kept
// place must be found again before it is read.
TEST(TransformPropagation, KeptPoolPlacesFollowDespawnsNewcomersAndLostTransforms) {
  App app;
  World& world = app.world();
  app.add_plugin(TransformPlugin{});
  std::vector<Rig> rigs;
  for (int i = 0; i < 12; ++i)
    rigs.push_back(spawn_rig(world, {static_cast<float>(i), 0, 0}, 1.0f));
  app.update();
  app.update();
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    switch (n % 3) {
      case 0:
        despawn_recursive(world, rigs.front().root);
        rigs.erase(rigs.begin());
        break;
      case 1:
        rigs.push_back(spawn_rig(world, {0, static_cast<float>(n), 3}, 0.5f));
        break;
      default:
        world.remove<Transform>(rigs[1].leaf_b);
        break;
    }
    // The newest entities' values are the ones a removal moves into the gap.
    for (Rig& rig : rigs) {
      world.get_mut<Transform>(rig.hips)->translation.x += 0.5f;
      world.get_mut<Transform>(rig.under_bare)->translation.z += 0.25f;
    }
    app.update();
    expect_all_placed(world);
  }
}

// The propagation's step equals the full product, for affine parents and for any other.
TEST(TransformPropagation, PlacesUnderAParentAsTheFullProductDoes) {
  Transform local = from_translation({0.25f, -3, 7});
  local.rotation = glm::angleAxis(2.1f, glm::normalize(glm::vec3(0.2f, 1, -0.4f)));
  local.scale = {1, -2, 0.5f};
  Transform turned = from_translation({-1, 0, 4});
  turned.rotation = glm::angleAxis(-0.6f, glm::vec3(0, 0, 1));
  glm::mat4 projective(1.0f);
  projective[2][3] = -1.0f;
  projective[3][3] = 0.0f;
  const glm::mat4 parents[] = {glm::mat4(1.0f), to_matrix(turned), to_matrix(local) * to_matrix(turned),
                               projective};
  for (const glm::mat4& parent : parents) {
    for (const Transform& own : {local, turned, Transform{}}) {
      const glm::mat4 expected = parent * to_matrix(own);
      EXPECT_EQ(placed_under(parent, own), expected);
    }
  }
}

}  // namespace
}  // namespace engine
