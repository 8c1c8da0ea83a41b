/*
 * Checks that commands queued through `Deferred` leave the world alone until their queue is
 * applied, then run in the order they were given. One test lets an app apply them at the end of a
 * schedule; the others hold a world and a queue themselves and either call `apply` or drop the
 * queue.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/name.hpp"

namespace {

using namespace engine;

struct Marker {};
struct Counts {
  std::vector<std::size_t> update_before, update_after, post_update;
};

std::size_t markers(const Query<With<Marker>>& query) {
  return query.count();
}

TEST(Deferred, SpawnIsVisibleFromTheNextScheduleOnNotBefore) {
  App app;
  app.insert_resource(Counts{});
  bool spawned = false;
  app.add_systems(
      Update,
      system([](Query<With<Marker>> q, Resource<Counts> c) { c->update_before.push_back(markers(q)); },
             "test::before"),
      system(
          [&spawned](Deferred commands) {
            // Guarded so that one entity is spawned over both updates; without the flag the second
            // frame's counts would rise to 2.
            if (!spawned) commands.spawn(Marker{}, Name{"new"});
            spawned = true;
          },
          "test::spawner"),
      system([](Query<With<Marker>> q, Resource<Counts> c) { c->update_after.push_back(markers(q)); },
             "test::after"));
  app.add_systems(PostUpdate, system([](Query<With<Marker>> q,
                                        Resource<Counts> c) { c->post_update.push_back(markers(q)); },
                                     "test::post"));
  app.update();
  app.update();
  const Counts& c = *app.world().resource<Counts>();
  EXPECT_EQ(c.update_before, (std::vector<std::size_t>{0, 1}));
  // The `test::after` system still counts 0 in frame 1 although the spawn was queued earlier in
  // that schedule; `PostUpdate` of the same frame counts 1.
  EXPECT_EQ(c.update_after, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(c.post_update, (std::vector<std::size_t>{1, 1}));
}

TEST(Deferred, CommandsOnEntitiesAlreadyGoneAreSkipped) {
  World world;
  CommandQueue queue;
  Deferred commands(world, queue);
  const Entity gone = world.spawn(Marker{});
  // The entity handle is returned at once, before the queue is applied, so the commands below can
  // already refer to it.
  const Entity kept = commands.spawn(Name{"kept"});
  // This despawn succeeds when applied; the later commands that name `gone` find it dead and must
  // not stop the ones that follow.
  commands.despawn(gone);
  commands.insert(gone, Name{"late"});
  commands.remove<Marker>(gone);
  commands.despawn(gone);
  commands.despawn_recursive(gone);
  commands.set_parent(kept, gone);
  commands.insert(kept, Marker{});
  queue.apply(world);
  EXPECT_FALSE(world.alive(gone));
  EXPECT_EQ(world.get<Name>(kept)->value, "kept");
  EXPECT_TRUE(world.has<Marker>(kept));
  // The parent was already gone when `set_parent` ran, so `kept` stays without one.
  EXPECT_FALSE(world.has<Parent>(kept));
  EXPECT_EQ(world.entity_count(), 1u);
}

TEST(Deferred, ResourcesAndCustomCommandsRunInOrder) {
  World world;
  CommandQueue queue;
  Deferred commands(world, queue);
  std::vector<int> order;
  commands.insert_resource(Counts{});
  // A positive number means the resource was in the expected state at that point in the queue, a
  // negative one that it was not.
  commands.add([&order](World& w) { order.push_back(w.has_resource<Counts>() ? 1 : -1); });
  commands.remove_resource<Counts>();
  commands.add([&order](World& w) { order.push_back(w.has_resource<Counts>() ? -2 : 2); });
  EXPECT_TRUE(order.empty());
  queue.apply(world);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(queue.empty());
}

TEST(Deferred, DroppedQueueDestroysUnappliedPayloads) {
  const auto shared = std::make_shared<int>(1);
  {
    World world;
    CommandQueue queue;
    // The queue holds its own copy of the pointer, hence a count of 2. Leaving the scope without
    // `apply` must release it, or the count would stay at 2.
    Deferred(world, queue).insert(world.spawn(), shared);
    EXPECT_EQ(shared.use_count(), 2);
  }
  EXPECT_EQ(shared.use_count(), 1);
}

}  // namespace
