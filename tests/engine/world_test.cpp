/*
 * Exercises the entity-component store directly, with no app around it. The World tests cover
 * entity slots being reused, component pools being emptied by a despawn, and resources being
 * inserted, kept and removed. The Query tests cover which entities a set of terms selects, writes
 * reaching the stored component, and a repeatable iteration order. Each test builds its own World,
 * so no state passes between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"

namespace {

using engine::Entity;
using engine::World;

struct Position {
  float x = 0;
};
struct Velocity {
  float dx = 0;
};
struct Frozen {};
struct Settings {
  int volume = 5;
};

TEST(World, DespawnedIdNeverNamesTheEntityThatReusesItsSlot) {
  World world;
  const Entity first = world.spawn(Position{1});
  world.despawn(first);
  const Entity second = world.spawn(Position{2});
  // The slot is shared, so the index alone can't tell the two entities apart. Lookups and inserts
  // through the old handle must fail instead of reaching the new owner of the slot.
  EXPECT_EQ(first.index, second.index);
  EXPECT_FALSE(world.alive(first));
  EXPECT_TRUE(world.alive(second));
  EXPECT_EQ(world.get<Position>(first), nullptr);
  EXPECT_EQ(world.insert(first, Velocity{}), nullptr);
  EXPECT_FALSE(world.has<Velocity>(second));
  world.despawn(first);  // already gone: nothing happens
  EXPECT_EQ(world.entity_count(), 1u);
}

// Each N makes a distinct type, which gives the test as many component kinds as it asks for
// without declaring them by hand.
template <int N>
struct Kind {
  int value = N;
};

template <int... N>
void insert_kinds(World& world, Entity e, std::integer_sequence<int, N...>) {
  (world.insert(e, Kind<N>{}), ...);
}

template <int... N>
int kinds_held(const World& world, Entity e, std::integer_sequence<int, N...>) {
  // Adds 1 for each kind present. The fold has no starting value, so an empty sequence would not
  // compile.
  return (int{world.has<Kind<N>>(e)} + ...);
}

// More kinds of component than one word of bookkeeping holds, the later ones first made while entities
// already live: a despawn still takes every component, and only the entity's.
TEST(World, DespawnTakesEveryComponentHoweverManyKindsExist) {
  constexpr auto KINDS = std::make_integer_sequence<int, 70>{};
  World world;
  const Entity early = world.spawn(Position{1});
  const Entity kept = world.spawn(Position{2});
  insert_kinds(world, early, KINDS);
  insert_kinds(world, kept, KINDS);
  ASSERT_EQ(kinds_held(world, early, KINDS), 70);
  // Watching starts before the removal so that it is recorded. The reference is read again after
  // the despawn, which must not add a second entry.
  const auto& removals = world.watch_removals<Kind<69>>();
  EXPECT_TRUE(world.remove<Kind<69>>(early));
  world.despawn(early);
  EXPECT_EQ(removals.removed().size(), 1u);  // taken off once, not again by the despawn
  // Both entities held this kind, so a size of 1 means that the despawned one gave up its entry
  // and the other kept its own.
  EXPECT_EQ(world.pool_of<Kind<3>>()->size(), 1u);
  EXPECT_EQ(world.pool_of<Position>()->size(), 1u);
  EXPECT_EQ(kinds_held(world, kept, KINDS), 70);
  const Entity reused = world.spawn(Velocity{});
  EXPECT_EQ(reused.index, early.index);
  // The reused slot must start with none of its former owner's 70 kinds, or stale bookkeeping
  // would show up here as components never inserted.
  EXPECT_EQ(kinds_held(world, reused, KINDS), 0);
  world.despawn(reused);
  EXPECT_EQ(world.pool_of<Velocity>()->size(), 0u);
  world.despawn(kept);
  EXPECT_EQ(world.pool_of<Kind<69>>()->size(), 0u);
  EXPECT_EQ(world.entity_count(), 0u);
}

TEST(World, InsertResourceIfAbsentKeepsTheExistingValue) {
  World world;
  EXPECT_EQ(world.insert_resource_if_absent(Settings{7}).volume, 7);
  const auto ticks_before = world.resource_ticks<Settings>();
  // Moves the tick on first, since a write within the same tick could not be told from no write at
  // all.
  world.advance_change_tick();
  EXPECT_EQ(world.insert_resource_if_absent(Settings{9}).volume, 7);
  EXPECT_EQ(world.resource_ticks<Settings>()->changed, ticks_before->changed);
  world.insert_resource(Settings{9});
  EXPECT_EQ(world.resource<Settings>()->volume, 9);
  EXPECT_EQ(world.remove_resource<Settings>()->volume, 9);
  EXPECT_FALSE(world.has_resource<Settings>());
  EXPECT_FALSE(world.remove_resource<Settings>().has_value());
}

TEST(Query, TermsSelectAndYieldTheRightItems) {
  World world;
  const Entity moving = world.spawn(Position{1}, Velocity{10});
  const Entity frozen = world.spawn(Position{2}, Velocity{20}, Frozen{});
  const Entity still = world.spawn(Position{3});

  std::vector<Entity> seen;
  for (auto [e, pos, vel] : world.query<Entity, const Position, Velocity, engine::Without<Frozen>>()) {
    (void)pos;
    (void)vel;
    seen.push_back(e);
  }
  EXPECT_EQ(seen, std::vector<Entity>{moving});

  std::vector<std::pair<Entity, bool>> optional;
  // Optional does not filter: an entity without Velocity is still yielded, with a null pointer in
  // that place. With<Position> decides the selection, hence all three entities.
  for (auto [e, vel] : world.query<Entity, engine::Optional<const Velocity>, engine::With<Position>>()) {
    optional.emplace_back(e, vel != nullptr);
  }
  EXPECT_EQ(optional.size(), 3u);
  const std::pair<Entity, bool> still_without{still, false};
  // Searched for instead of compared by position, so the check does not depend on the iteration
  // order.
  EXPECT_NE(std::find(optional.begin(), optional.end(), still_without), optional.end());

  auto query = world.query<const Position, engine::With<Frozen>>();
  ASSERT_TRUE(query.get(frozen).has_value());
  EXPECT_EQ(std::get<0>(*query.get(frozen)).x, 2);
  EXPECT_FALSE(query.get(moving).has_value());
  // single() has a value here because one entity matches, and none on the next line, where three
  // do.
  EXPECT_TRUE(query.single().has_value());
  EXPECT_FALSE(world.query<const Position>().single().has_value());
  // No entity here has Settings as a component, so the query must simply come out empty.
  const bool none_with_settings = world.query<const Position, engine::With<Settings>>().empty();
  EXPECT_TRUE(none_with_settings);
}

TEST(Query, WritingThroughMutChangesTheStoredValue) {
  World world;
  const Entity e = world.spawn(Velocity{1});
  for (auto [vel] : world.query<Velocity>())
    vel->dx += 4;
  EXPECT_EQ(world.get<Velocity>(e)->dx, 5);
}

TEST(Query, IterationOrderIsTheSameForTheSameWorld) {
  // Builds a fresh world through the same steps on each call. The despawns in the middle leave
  // gaps for later spawns, which is where an unstable order would be likely to show.
  const auto order = [] {
    World world;
    std::vector<Entity> spawned;
    for (int i = 0; i < 20; ++i)
      spawned.push_back(world.spawn(Position{float(i)}));
    for (int i = 0; i < 20; i += 3)
      world.despawn(spawned[i]);
    for (int i = 0; i < 5; ++i)
      world.spawn(Position{float(100 + i)});
    std::vector<float> xs;
    for (auto [pos] : world.query<const Position>())
      xs.push_back(pos.x);
    return xs;
  };
  const auto first = order();
  EXPECT_EQ(first, order());
  // Steps of 3 from 0 to 18 despawn 7 of the 20 entities, and 5 more are spawned: 20 - 7 + 5 = 18.
  EXPECT_EQ(first.size(), 18u);
}

}  // namespace
