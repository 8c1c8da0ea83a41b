/*
 * Checks parent and child links, and the placement and visibility passed down through them. The
 * first tests work on a bare World and compare child lists, surviving entities and removal logs
 * after linking, reparenting and despawning. The later ones share a fixture whose app runs the
 * transform plugin, so they change components, call update and only then read the derived world
 * values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/transform/propagate.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/transform/visibility.hpp"

namespace {

using namespace engine;

// Returns a copy, and an empty list when the entity has no Children component, so callers can
// compare lists without a null check.
std::vector<Entity> children_of(const World& world, Entity parent) {
  const auto* children = world.get<Children>(parent);
  return children ? children->entities : std::vector<Entity>{};
}

TEST(Hierarchy, ChildrenKeepTheirOrderAcrossReparenting) {
  World world;
  const Entity root = world.spawn();
  const Entity other = world.spawn();
  const Entity a = spawn_child(world, root);
  const Entity b = spawn_child(world, root);
  const Entity c = spawn_child(world, root);
  const Entity d = world.spawn();
  // Index 0 puts d ahead of the three children already there, giving d, a, b, c.
  EXPECT_TRUE(insert_child(world, root, 0, d));
  EXPECT_EQ(children_of(world, root), (std::vector<Entity>{d, a, b, c}));

  EXPECT_TRUE(set_parent(world, b, other));
  EXPECT_EQ(children_of(world, root), (std::vector<Entity>{d, a, c}));
  EXPECT_EQ(world.get<Parent>(b)->entity, other);

  // Here a is already a child of root, so hanging root under a would close a loop; the next line
  // tries the shortest loop, an entity under itself. Both report refusal by returning false.
  EXPECT_FALSE(set_parent(world, root, a)) << "a loop must be refused";
  EXPECT_FALSE(set_parent(world, a, a));

  world.despawn(a);
  EXPECT_EQ(children_of(world, root), (std::vector<Entity>{d, c}));
  remove_parent(world, d);
  remove_parent(world, c);
  // Losing the last child must take the Children component away too, not leave an empty list
  // behind.
  EXPECT_FALSE(world.has<Children>(root));
}

TEST(Hierarchy, DespawningAParentOrphansItsChildren) {
  World world;
  const Entity root = world.spawn();
  const Entity child = spawn_child(world, root);
  // The plain despawn takes only the entity itself: the child lives on, and its Parent link is
  // dropped so that it does not name a dead entity.
  world.despawn(root);
  EXPECT_TRUE(world.alive(child));
  EXPECT_FALSE(world.has<Parent>(child));
}

TEST(Hierarchy, RecursiveDespawnToleratesAChildAlreadyGone) {
  struct Case {
    const char* name;
    // Chooses whether leaf_a's own despawn is queued ahead of the recursive one or behind it.
    bool child_goes_first;
  };
  for (const Case& test : {Case{"child despawned before", true}, Case{"child despawned after", false}}) {
    SCOPED_TRACE(test.name);
    World world;
    CommandQueue queue;
    Deferred commands(world, queue);
    const Entity bystander = world.spawn();
    const Entity root = world.spawn();
    const Entity mid = spawn_child(world, root);
    const Entity leaf_a = spawn_child(world, mid);
    const Entity leaf_b = spawn_child(world, mid);
    if (test.child_goes_first) commands.despawn(leaf_a);
    commands.despawn_recursive(root);
    if (!test.child_goes_first) commands.despawn(leaf_a);
    // Both commands wait in the queue until here, so one of them meets an entity that the other
    // has already removed. Either order must end the same way, with only the bystander alive.
    queue.apply(world);
    for (const Entity e : {root, mid, leaf_a, leaf_b})
      EXPECT_FALSE(world.alive(e));
    EXPECT_TRUE(world.alive(bystander));
    EXPECT_EQ(world.entity_count(), 1u);
  }
}

// A subtree goes in one pass: the parent that stays keeps its other children in order, every entity
// below the root goes, and each lost component is still seen as removed once.
TEST(Hierarchy, RecursiveDespawnOfASubtreeLeavesItsParentInStep) {
  struct Tag {};
  World world;
  // The watches are set up before anything is despawned, so the logs cover the whole removal.
  const auto& lost_tags = world.watch_removals<Tag>();
  const auto& lost_parents = world.watch_removals<Parent>();
  const auto& lost_children = world.watch_removals<Children>();
  const Entity keeper = world.spawn();
  const Entity before = spawn_child(world, keeper);
  const Entity root = spawn_child(world, keeper, Tag{});
  const Entity after = spawn_child(world, keeper);
  const Entity mid = spawn_child(world, root, Tag{});
  const Entity leaf_a = spawn_child(world, mid, Tag{});
  const Entity leaf_b = spawn_child(world, mid);
  const Entity side = spawn_child(world, root, Tag{});

  // Removes five of the eight entities: root, mid, both leaves and side. Keeper, before and after
  // remain.
  despawn_recursive(world, root);

  for (const Entity e : {root, mid, leaf_a, leaf_b, side})
    EXPECT_FALSE(world.alive(e));
  EXPECT_EQ(children_of(world, keeper), (std::vector<Entity>{before, after}));
  EXPECT_EQ(world.entity_count(), 3u);
  // Sorting makes the check independent of removal order. Duplicates are kept, so a component
  // reported as removed twice would fail the comparison.
  const auto entities = [](const auto& log) {
    std::vector<Entity> out;
    for (const auto& removal : log.removed())
      out.push_back(removal.entity);
    std::ranges::sort(out);
    return out;
  };
  const auto sorted = [](std::vector<Entity> list) {
    std::ranges::sort(list);
    return list;
  };
  // leaf_b never had a Tag, so it is missing here although it is gone too.
  EXPECT_EQ(entities(lost_tags), sorted({root, mid, leaf_a, side}));
  EXPECT_EQ(entities(lost_parents), sorted({root, mid, leaf_a, leaf_b, side}));
  // Only root and mid had children of their own. Keeper loses one child but keeps its Children
  // component, so it must not appear.
  EXPECT_EQ(entities(lost_children), sorted({root, mid}));
}

void expect_near(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

struct TransformApp : ::testing::Test {
  App app;
  // Bound to the app's own world, so app has to be declared first.
  World& world = app.world();
  Entity parent;

  // The parent gets an offset, a quarter turn and a scale together, so a test fails if any of the
  // three is left out or applied in the wrong order.
  void SetUp() override {
    app.add_plugin(TransformPlugin{});
    Transform placed = from_translation({10, 0, 0});
    placed.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    placed.scale = glm::vec3(2.0f);
    parent = world.spawn(placed);
  }
  // Dereferences the component unchecked, so the entity must already have a WorldTransform; the
  // tests call update before using it.
  glm::vec3 world_position(Entity e) { return translation_of(*world.get<WorldTransform>(e)); }
};

TEST_F(TransformApp, ChildWorldPlacementFollowsItsParent) {
  const Entity child = spawn_child(world, parent, from_translation({1, 0, 0}));
  app.update();
  expect_near(world_position(parent), {10, 0, 0});
  // Scale gives (2, 0, 0), the quarter turn about y gives (0, 0, -2), and the parent's offset of
  // 10 on x comes last.
  expect_near(world_position(child), {10, 0, -2});  // x turned onto -z, doubled
}

TEST_F(TransformApp, ReparentingInPlaceKeepsTheWorldPlacement) {
  const Entity child = world.spawn(from_translation({1, 2, 3}));
  app.update();
  // The local transform must absorb the inverse of the parent's: (1, 2, 3) less the offset is (-9,
  // 2, 3), turned back is (-3, 2, -9), and halved is (-1.5, 1, -4.5). The local scale becomes 0.5
  // to cancel the parent's 2.
  ASSERT_TRUE(set_parent_in_place(world, child, parent));
  app.update();
  expect_near(world_position(child), {1, 2, 3});
  expect_near(world.get<Transform>(child)->scale, glm::vec3(0.5f));

  remove_parent_in_place(world, child);
  app.update();
  expect_near(world_position(child), {1, 2, 3});
  // Without a parent, local and world placement are the same again.
  expect_near(world.get<Transform>(child)->translation, {1, 2, 3});
}

TEST_F(TransformApp, UnmovedEntitiesAreNotMarkedChanged) {
  app.update();
  // Taken after one update so that the first computation of the world transform is already behind
  // it. An idle update must then leave the tick alone, while a write to the local transform must
  // raise it.
  const auto before = world.component_ticks<WorldTransform>(parent)->changed;
  app.update();
  EXPECT_EQ(world.component_ticks<WorldTransform>(parent)->changed, before);
  world.get_mut<Transform>(parent)->translation.y = 1;
  app.update();
  EXPECT_GT(world.component_ticks<WorldTransform>(parent)->changed, before);
}

TEST_F(TransformApp, VisibilityIsInheritedUnlessSetOnTheEntity) {
  struct Case {
    Visibility root, child;
    bool child_visible, grandchild_visible;
  };
  // The third row shows that an explicit Visible wins over a hidden parent. In the fourth, the
  // child's Hidden reaches the grandchild although the root is visible.
  const Case cases[] = {
      {Visibility::Inherited, Visibility::Inherited, true, true},
      {Visibility::Hidden, Visibility::Inherited, false, false},
      {Visibility::Hidden, Visibility::Visible, true, true},
      {Visibility::Visible, Visibility::Hidden, false, false},
  };
  for (const Case& test : cases) {
    const Entity root = world.spawn(test.root, Transform{});
    const Entity child = spawn_child(world, root, test.child);
    const Entity plain = spawn_child(world, child);  // no Visibility of its own: passes it on
    const Entity grandchild = spawn_child(world, plain, Visibility::Inherited);
    app.update();
    EXPECT_EQ(world.get<EffectiveVisibility>(child)->visible, test.child_visible);
    EXPECT_EQ(world.get<EffectiveVisibility>(grandchild)->visible, test.grandchild_visible);
    // The app is shared by all the cases, so each one clears its own tree away.
    despawn_recursive(world, root);
  }
}

}  // namespace
