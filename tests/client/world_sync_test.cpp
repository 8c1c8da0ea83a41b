/*
 * Drives a headless client frame by frame and checks how world snapshots become entities. A test
 * edits a WorldSnapshot and hands it to SyncClient::show, which stores it in WorldState, raises
 * the revision and runs one frame; the test then looks entities up by EntityId and reads their
 * components. A snapshot is the whole truth: a key it no longer holds means that its actor goes.
 * The clock is manual, so a frame lasts exactly DT and timings can be compared with ==. A probe
 * system counts changed targets, which reveals writes that the values alone would not show.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <glm/gtc/quaternion.hpp>

#include "app_fixture.hpp"
#include "client/world/anim.hpp"
#include "client/world/sync_entities.hpp"
#include "client/world/weapon.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/scene/scene.hpp"
#include "shared/map.hpp"
#include "tests/client/pi.hpp"

namespace client {
namespace {

constexpr float DT = 1.0f / 64.0f;  // exact in binary, so sums of it compare exactly

// What a change filter on the targets saw since the probe's previous run.
struct TargetChanges {
  std::size_t moved = 0;
  std::size_t turned = 0;
};

// Nothing here orders this probe against the sync, so it may see a write one frame late; tests run
// one more frame before they read the counts. The counts add up until a test clears them.
void count_target_changes(engine::Resource<TargetChanges> out,
                          engine::Query<const EntityId, engine::Changed<RenderTarget>> moved,
                          engine::Query<const EntityId, engine::Changed<YawTarget>> turned) {
  out->moved += moved.count();
  out->turned += turned.count();
}

// The constructor leaves the client in AppState::Game with no snapshot received, so the first call
// of show delivers the first snapshot the sync gets to see.
struct SyncClient : HeadlessClient {
  SyncClient() : HeadlessClient(generated_assets_config()) {
    // 15625 microseconds are 1/64 s, the same as DT. If one changes without the other, the exact
    // checks of still_secs fail.
    app.use_manual_clock(std::chrono::microseconds(15625));
    app.insert_resource(TargetChanges{});
    app.add_systems(engine::Update, engine::system<&count_target_changes>());
    // With these names the local player's key is "ann:bob", all in lower case. A key that differs
    // just in case, such as "Ann:bob", belongs to another player.
    get<Session>().account_name = "Ann";
    get<Session>().character_name = "Bob";
    app.update();
    // The request alone does not switch the state; the update after it does.
    request(AppState::Game);
    app.update();
  }
  engine::World& world() { return app.world(); }
  // Takes the snapshot by value, so the caller can go on editing its own and show it again. A call
  // also costs one frame, so it moves the time on by DT.
  void show(shared::WorldSnapshot snapshot) {
    WorldState& state = get<WorldState>();
    state.snapshot = std::move(snapshot);
    // Without this flag the sync spawns nothing, however full the snapshot is.
    state.received = true;
    // Rises even if the content is the same as before, so the sync cannot take a new revision for
    // a real difference.
    state.revision += 1;
    app.update();
  }
  std::optional<engine::Entity> find(const EntityId& key) {
    for (auto [e, id] : world().query<engine::Entity, const EntityId>()) {
      if (id == key) return e;
    }
    return std::nullopt;
  }
  // A missing key is recorded as a failure but does not end the test, because the ASSERT macros
  // need a function that returns void. The caller then goes on with a default Entity.
  engine::Entity must_find(const EntityId& key) {
    const auto e = find(key);
    EXPECT_TRUE(e) << "no entity for the key";
    return e.value_or(engine::Entity{});
  }
  // Null if the entity lacks the component. The tests fetch the pointer anew after a frame and do
  // not keep it across updates.
  template <class T>
  const T* get_on(engine::Entity e) {
    return world().get<T>(e);
  }
  // Counts what came from a snapshot. The trade chest has an EntityId as well but no YawTarget, so
  // it is left out and a cleared world gives 0.
  std::size_t actors() { return world().query<const EntityId, const YawTarget>().count(); }
};

// A flat stretch of grass near the harbour, so that small steps keep the ground height.
constexpr shared::Vec2 HOME{158.5f, 499.5f};

// The key is held twice, in the character and as its key in the snapshot's map; tests pass the
// same string to both.
shared::CharacterSnapshot character(std::string key, shared::Vec2 at, std::string class_name = "Warrior",
                                    std::string body = "m") {
  shared::CharacterSnapshot c;
  c.key = std::move(key);
  c.class_name = std::move(class_name);
  c.look.body = std::move(body);
  c.position = at;
  return c;
}

shared::MobSnapshot mob(uint32_t id, shared::Vec2 at, shared::MobKind kind = shared::MobKind::Goblin) {
  shared::MobSnapshot m;
  m.id = id;
  m.kind = kind;
  m.position = at;
  return m;
}

shared::CorpseSnapshot corpse(uint32_t id, shared::Vec2 at) {
  shared::CorpseSnapshot k;
  k.id = id;
  k.kind = shared::MobKind::Orc;
  k.position = at;
  return k;
}

shared::NpcSnapshot npc(std::string id, shared::Vec2 at) {
  shared::NpcSnapshot n;
  n.id = std::move(id);
  n.position = at;
  return n;
}

shared::HouseSnapshot house(int32_t tx, int32_t ty, shared::HouseKind kind, shared::HouseFacing facing) {
  shared::HouseSnapshot h;
  h.tx = tx;
  h.ty = ty;
  h.kind = kind;
  h.facing = facing;
  return h;
}

// Map positions have two axes: their y becomes the world's z, and the world's y is the height of
// the terrain there.
glm::vec3 ground(shared::Vec2 at) {
  return {at.x, shared::ground_height(at.x, at.y), at.y};
}

shared::Vec2 offset(shared::Vec2 at, float dx) {
  return {at.x + dx, at.y};
}

TEST(ActorSync, NothingIsSpawnedBeforeTheFirstSnapshotOrWithoutWorldAssets) {
  SyncClient client;
  shared::WorldSnapshot snapshot;
  snapshot.characters["ann:bob"] = character("ann:bob", HOME);
  snapshot.mobs[1] = mob(1, HOME);
  // Sets the content alone and leaves received and revision as they were, so the sync has to treat
  // the snapshot as not yet there.
  client.get<WorldState>().snapshot = snapshot;
  client.app.update();
  EXPECT_EQ(client.actors(), 0u);

  // The sync alone, in an app that never built the world's catalogue.
  engine::App bare;
  // This state is received and has revision 1, so the lack of WorldAssets is what must hold the
  // sync back.
  bare.insert_resource(WorldState{snapshot, 1, true});
  bare.insert_resource(Session{});
  if (!bare.world().has_resource<engine::Time>()) bare.insert_resource(engine::Time{});
  bare.add_systems(engine::Update, engine::system<&sync_entities>());
  bare.update();
  bare.update();
  EXPECT_EQ(bare.world().query<const EntityId>().count(), 0u);
}

TEST(ActorSync, EachKindGetsItsComponentsModelAndScale) {
  SyncClient client;
  const WorldAssets assets = *client.world().resource<WorldAssets>();
  shared::WorldSnapshot snapshot;
  snapshot.characters["ann:bob"] = character("ann:bob", HOME, "Rogue", "f");
  snapshot.characters["Ann:bob"] = character("Ann:bob", offset(HOME, 2.0f));
  snapshot.characters["ann:bob"].seated = true;
  snapshot.characters["ann:bob"].look.hair = "hair_long";
  // The largest uint32_t: an id that was narrowed or made signed on its way into the key would not
  // be found again.
  snapshot.mobs[4294967295u] = mob(4294967295u, offset(HOME, 4.0f), shared::MobKind::Troll);
  snapshot.npcs["vendor_studded"] = npc("vendor_studded", offset(HOME, 6.0f));
  snapshot.npcs["quessel"] = npc("quessel", offset(HOME, 7.0f));
  snapshot.corpses[5] = corpse(5, offset(HOME, 10.0f));
  snapshot.houses.push_back(house(120, 480, shared::HouseKind::Chapel, shared::HouseFacing::South));
  client.show(snapshot);
  // Two players, one mob, two npcs, one corpse and one house make 7.
  ASSERT_EQ(client.actors(), 7u);

  // One row for each spawned actor. The flag clips stands for AnimClips, AnimCtl and Moving
  // together, the others for one component each. The loop compares presence with the flag, so a
  // component too many fails just like a missing one.
  struct Expect {
    EntityId key;
    engine::Handle<engine::Scene> scene;
    float scale;
    bool clips, seated, gear, look, wear, local;
  };
  const Expect table[] = {
      {{EntityId::Player{"ann:bob"}}, assets.body_f_rogue, 1.14f, true, true, true, true, false, true},
      {{EntityId::Player{"Ann:bob"}}, assets.body_warrior, 1.14f, true, true, true, true, false, false},
      {{EntityId::Mob{4294967295u}},
       assets.mob_scene_for(shared::MobKind::Troll),
       1.0f,
       true,
       false,
       false,
       false,
       false,
       false},
      {{EntityId::Npc{"vendor_studded"}}, assets.body_f_priest, 1.14f, true, false, true, true, true, false},
      {{EntityId::Npc{"quessel"}}, assets.body_priest, 1.14f, true, false, true, true, true, false},
      {{EntityId::Corpse{5}},
       assets.mob_scene_for(shared::MobKind::Orc),
       0.9f,
       false,
       false,
       false,
       false,
       false,
       false},
      {{EntityId::House{120, 480}}, assets.chapel_scene, 1.0f, false, false, false, false, false, false},
  };
  for (const Expect& row : table) {
    const engine::Entity e = client.must_find(row.key);
    SCOPED_TRACE(testing::Message() << "entity " << e.index);
    // Ends the test if there is no scene, since the next line dereferences the pointer.
    ASSERT_TRUE(client.get_on<engine::SceneInstance>(e));
    EXPECT_EQ(client.get_on<engine::SceneInstance>(e)->handle, row.scene);
    EXPECT_EQ(client.get_on<engine::Transform>(e)->scale, glm::vec3(row.scale));
    EXPECT_TRUE(client.get_on<GameEntity>(e));
    EXPECT_TRUE(client.get_on<RenderTarget>(e));
    EXPECT_EQ(client.get_on<AnimClips>(e) != nullptr, row.clips);
    EXPECT_EQ(client.get_on<AnimCtl>(e) != nullptr, row.clips);
    EXPECT_EQ(client.get_on<Moving>(e) != nullptr, row.clips);
    EXPECT_EQ(client.get_on<Seated>(e) != nullptr, row.seated);
    EXPECT_EQ(client.get_on<GearAttach>(e) != nullptr, row.gear);
    EXPECT_EQ(client.get_on<Look>(e) != nullptr, row.look);
    EXPECT_EQ(client.get_on<WearSet>(e) != nullptr, row.wear);
    EXPECT_EQ(client.get_on<LocalPlayer>(e) != nullptr, row.local);
    // Tied to the variant in the key instead of a column: the corpse has a CorpseGround and the
    // other rows must not.
    EXPECT_EQ(client.get_on<CorpseGround>(e) != nullptr,
              std::holds_alternative<EntityId::Corpse>(row.key.value));
  }

  const engine::Entity own = client.must_find({EntityId::Player{"ann:bob"}});
  EXPECT_TRUE(client.get_on<Seated>(own)->seated);
  EXPECT_EQ(client.get_on<Look>(own)->look.hair, "hair_long");
  EXPECT_EQ(client.get_on<AnimClips>(own)->clip(AnimSlot::Gathering), assets.hero_clips[7]);
  // These are the values of the spawn frame; still_secs starts to grow in the frame after it.
  const Moving& fresh = *client.get_on<Moving>(own);
  EXPECT_EQ(fresh.still_secs, 0.0f);
  EXPECT_FALSE(fresh.moving);
  EXPECT_TRUE(fresh.running);
  EXPECT_EQ(client.get_on<AnimCtl>(own)->state, AnimState::None);

  const engine::Entity troll = client.must_find({EntityId::Mob{4294967295u}});
  const auto& troll_clips = assets.mob_clips[static_cast<std::size_t>(shared::MobKind::Troll)];
  const AnimClips& clips = *client.get_on<AnimClips>(troll);
  EXPECT_EQ(clips.clip(AnimSlot::Run), troll_clips[0]);
  EXPECT_EQ(clips.clip(AnimSlot::Attack), troll_clips[1]);
  EXPECT_EQ(clips.clip(AnimSlot::Seated), troll_clips[2]);
  EXPECT_FALSE(clips.optional[0]);

  const engine::Entity studded = client.must_find({EntityId::Npc{"vendor_studded"}});
  // The snapshot gave this npc just an id and a position, so its clothes and hair must come from
  // the client's own data for the id: six paths here, four for quessel.
  EXPECT_EQ(client.get_on<WearSet>(studded)->paths.size(), 6u);
  EXPECT_EQ(client.get_on<Look>(studded)->look.hair, "hair_buzzed_f");
  EXPECT_EQ(client.get_on<WearSet>(client.must_find({EntityId::Npc{"quessel"}}))->paths.size(), 4u);
}

TEST(ActorSync, StandingActorsStopWalkingOnceStillAndOnTarget) {
  SyncClient client;
  // Just under a millimetre, and exact in floats, so the step squared stays below 1e-6.
  constexpr float TINY = 1.0f / 1024.0f;
  // Equal heights at both points, so that no difference in height can add to the length of the
  // step.
  ASSERT_EQ(shared::ground_height(HOME.x, HOME.y), shared::ground_height(HOME.x + TINY, HOME.y));
  shared::WorldSnapshot snapshot;
  snapshot.characters["ann:bob"] = character("ann:bob", HOME);
  snapshot.characters["ann:bob"].running = false;
  // Spawns the actor with still_secs at 0; the next frame adds the first DT.
  client.show(snapshot);
  const engine::Entity e = client.must_find({EntityId::Player{"ann:bob"}});
  const auto moving = [&] { return *client.get_on<Moving>(e); };

  // A step of a millimetre is no step: still_secs keeps growing by the frame time.
  snapshot.characters["ann:bob"].position = offset(HOME, TINY);
  client.show(snapshot);
  EXPECT_EQ(moving().still_secs, DT);
  EXPECT_TRUE(moving().moving);
  EXPECT_FALSE(moving().running);
  // The show above was the first still frame, so ten more make 11 * DT. The limit lies between 11
  // frames, 0.171875 s, and 12 frames, 0.1875 s, which is why one further update clears moving.
  for (int frame = 2; frame <= 11; ++frame)
    client.app.update();
  EXPECT_EQ(moving().still_secs, 11 * DT);  // 0.171875 s: still walking out the last step
  EXPECT_TRUE(moving().moving);
  client.app.update();
  EXPECT_FALSE(moving().moving);  // 0.1875 s

  // The model still 0.07 away from its target walks on; 0.06 away it stands.
  const glm::vec3 target = client.get_on<RenderTarget>(e)->position;
  // still_secs is past its limit by now, so the distance decides. An actor counts as moving while
  // it has been still too briefly or its model is too far from the target, with the limit between
  // 0.06 and 0.07.
  client.world().get_mut<engine::Transform>(e)->translation = target + glm::vec3(0.07f, 0, 0);
  client.app.update();
  EXPECT_TRUE(moving().moving);
  client.world().get_mut<engine::Transform>(e)->translation = target + glm::vec3(0.06f, 0, 0);
  client.app.update();
  EXPECT_FALSE(moving().moving);

  // A real step sets still_secs back to 0 within the same frame, and the target is at the new
  // place at once.
  snapshot.characters["ann:bob"].position = offset(HOME, 0.5f);
  client.show(snapshot);
  EXPECT_EQ(moving().still_secs, 0.0f);
  EXPECT_TRUE(moving().moving);
  EXPECT_EQ(client.get_on<RenderTarget>(e)->position, ground(offset(HOME, 0.5f)));
}

TEST(ActorSync, ACorpseWhereAMobVanishedTipsOverAndOthersLieFlat) {
  SyncClient client;
  // The spots are 8 apart, so a corpse can match just its own mob. Corpse 10 lies 2.9 from mob 1
  // and 5.1 from mob 2; corpse 11 lies 3.1 from mob 2 and 11.1 from mob 1. The reach for tipping
  // over is thus between 2.9 and 3.1.
  const shared::Vec2 near{HOME.x, HOME.y - 8.0f};
  const shared::Vec2 far{HOME.x + 8.0f, HOME.y - 8.0f};
  ASSERT_EQ(shared::ground_height(near.x, near.y), shared::ground_height(near.x + 3.1f, near.y));
  ASSERT_EQ(shared::ground_height(far.x, far.y), shared::ground_height(far.x + 3.1f, far.y));
  shared::WorldSnapshot snapshot;
  snapshot.mobs[1] = mob(1, near);
  snapshot.mobs[2] = mob(2, far);
  client.show(snapshot);
  ASSERT_EQ(client.actors(), 2u);

  // The mobs go and the corpses come in one snapshot, so the sync must still know where the mobs
  // stood that this snapshot no longer holds.
  snapshot.mobs.clear();
  snapshot.corpses[10] = corpse(10, offset(near, 2.9f));
  snapshot.corpses[11] = corpse(11, offset(far, 3.1f));
  client.show(snapshot);
  EXPECT_FALSE(client.find({EntityId::Mob{1}}));
  EXPECT_FALSE(client.find({EntityId::Mob{2}}));
  const engine::Entity tipping = client.must_find({EntityId::Corpse{10}});
  ASSERT_TRUE(client.get_on<CorpseTumble>(tipping));
  EXPECT_EQ(client.get_on<CorpseTumble>(tipping)->progress, 0.0f);
  // A tipping corpse starts upright, turned by its yaw alone. The yaws in these tests fit id % 4
  // quarter turns: 10 % 4 is 2, which gives PI, and 11 % 4 is 3, which gives 1.5 * PI.
  EXPECT_EQ(client.get_on<engine::Transform>(tipping)->rotation, glm::angleAxis(PI, glm::vec3(0, 1, 0)));
  const engine::Entity flat = client.must_find({EntityId::Corpse{11}});
  EXPECT_FALSE(client.get_on<CorpseTumble>(flat));
  EXPECT_EQ(client.get_on<engine::Transform>(flat)->rotation, lying_rotation(1.5f * PI));
}

TEST(ActorSync, CorpsesOfTheFirstSnapshotLieFlatFacingByTheirId) {
  SyncClient client;
  shared::WorldSnapshot snapshot;
  // 6 % 4 is 2, half a turn, while 4 and 8 both leave 0 and so must face the same way.
  const std::pair<uint32_t, float> corpses[] = {{6, PI}, {4, 0.0f}, {8, 0.0f}};
  for (const auto& [id, yaw] : corpses)
    snapshot.corpses[id] = corpse(id, offset(HOME, static_cast<float>(id)));
  // No mob was there before, so there is nothing a corpse could have tipped over from.
  client.show(snapshot);
  for (const auto& [id, yaw] : corpses) {
    const engine::Entity e = client.must_find({EntityId::Corpse{id}});
    EXPECT_FALSE(client.get_on<CorpseTumble>(e));
    EXPECT_FLOAT_EQ(client.get_on<YawTarget>(e)->yaw, yaw);
    const glm::vec3 at = ground(offset(HOME, static_cast<float>(id)));
    EXPECT_EQ(client.get_on<CorpseGround>(e)->ground_y, at.y);
    const engine::Transform& t = *client.get_on<engine::Transform>(e);
    EXPECT_EQ(t.translation, at);
    // The expected quaternion is the yaw about y times a quarter turn back about x, whose parts
    // are w = r and x = -r. For yaw 0 that gives x = -r and w = r with y and z at 0; for PI, y and
    // z are r and the others nearly 0.
    const float s = std::sin(yaw / 2.0f);
    const float c = std::cos(yaw / 2.0f);
    const float r = 0.70710677f;
    EXPECT_NEAR(t.rotation.x, -r * c, 1e-6f);
    EXPECT_NEAR(t.rotation.y, r * s, 1e-6f);
    EXPECT_NEAR(t.rotation.z, r * s, 1e-6f);
    EXPECT_NEAR(t.rotation.w, r * c, 1e-6f);
  }
}

TEST(ActorSync, HousesStandAtTheirFootprintsCentreAndSpawnedThingsStayAsTheyAre) {
  SyncClient client;
  shared::WorldSnapshot snapshot;
  snapshot.houses.push_back(house(100, 200, shared::HouseKind::Tavern, shared::HouseFacing::East));
  snapshot.corpses[3] = corpse(3, HOME);
  snapshot.characters["ann:bob"] = character("ann:bob", offset(HOME, 2.0f), "Warrior");
  client.show(snapshot);
  const engine::Entity east = client.must_find({EntityId::House{100, 200}});
  const engine::Transform placed = *client.get_on<engine::Transform>(east);
  // A tavern covers 7 by 4 tiles, and facing East swaps the sides: 100 + 4 / 2 = 102 and 200 + 7 /
  // 2 = 203.5. Facing South, further down, gives 103.5 and 202.
  EXPECT_EQ(placed.translation, glm::vec3(102.0f, shared::ground_height(102.0f, 203.5f), 203.5f));
  EXPECT_EQ(placed.rotation, glm::angleAxis(1.5707964f, glm::vec3(0, 1, 0)));
  EXPECT_EQ(client.get_on<YawTarget>(east)->yaw, 1.5707964f);
  const engine::Entity dead = client.must_find({EntityId::Corpse{3}});
  const engine::Transform lying = *client.get_on<engine::Transform>(dead);
  const engine::Entity hero = client.must_find({EntityId::Player{"ann:bob"}});
  const auto body = client.get_on<engine::SceneInstance>(hero)->handle;

  // A house is keyed by its tile, so a new kind or facing keeps the same entity, and that entity
  // keeps its placing. The other edits check the same for a corpse's position and a hero's model
  // and look.
  snapshot.houses[0].facing = shared::HouseFacing::South;
  snapshot.houses[0].kind = shared::HouseKind::House;
  snapshot.corpses[3].position = offset(HOME, 1.0f);
  snapshot.characters["ann:bob"].class_name = "Priest";
  snapshot.characters["ann:bob"].look.hair = "hair_buns";
  client.show(snapshot);
  EXPECT_EQ(client.find({EntityId::House{100, 200}}), east);
  EXPECT_EQ(*client.get_on<engine::Transform>(east), placed);
  EXPECT_EQ(*client.get_on<engine::Transform>(dead), lying);
  // The target keeps the place of the spawn too, although the snapshot has moved the corpse by 1.
  EXPECT_EQ(client.get_on<RenderTarget>(dead)->position, lying.translation);
  EXPECT_EQ(client.get_on<engine::SceneInstance>(hero)->handle, body);
  EXPECT_EQ(client.get_on<Look>(hero)->look.hair, "");

  // Gone for one snapshot, then back facing South: a new house at the new centre.
  snapshot.houses.clear();
  client.show(snapshot);
  EXPECT_FALSE(client.find({EntityId::House{100, 200}}));
  snapshot.houses.push_back(house(100, 200, shared::HouseKind::Tavern, shared::HouseFacing::South));
  client.show(snapshot);
  const engine::Entity south = client.must_find({EntityId::House{100, 200}});
  EXPECT_EQ(client.get_on<engine::Transform>(south)->translation,
            glm::vec3(103.5f, shared::ground_height(103.5f, 202.0f), 202.0f));
  // South is no turn at all: glm::quat takes w first, so this is the identity.
  EXPECT_EQ(client.get_on<engine::Transform>(south)->rotation, glm::quat(1, 0, 0, 0));
}

TEST(ActorSync, AKeyMissingForOneSnapshotComesBackAsANewActor) {
  SyncClient client;
  shared::WorldSnapshot snapshot;
  snapshot.npcs["quessel"] = npc("quessel", HOME);
  client.show(snapshot);
  const engine::Entity first = client.must_find({EntityId::Npc{"quessel"}});
  // A child below the actor, to check that removing the actor takes its children along.
  const engine::Entity gear = client.world().spawn();
  engine::set_parent(client.world(), gear, first);
  // Differs from the state at spawn, so finding None later proves that nothing was carried over
  // from the old actor.
  client.world().get_mut<AnimCtl>(first)->state = AnimState::Walk;

  const shared::WorldSnapshot full = snapshot;
  snapshot.npcs.clear();
  client.show(snapshot);
  EXPECT_FALSE(client.world().alive(first));
  EXPECT_FALSE(client.world().alive(gear));

  client.show(full);
  const engine::Entity again = client.must_find({EntityId::Npc{"quessel"}});
  // The new actor must not compare equal to the old one, or an Entity kept from before would seem
  // to be valid again.
  EXPECT_NE(again, first);
  EXPECT_EQ(client.get_on<AnimCtl>(again)->state, AnimState::None);
}

TEST(ActorSync, ANewConnectionClearsEveryActorButKeepsTheTradeChest) {
  SyncClient client;
  shared::WorldSnapshot snapshot;
  snapshot.characters["ann:bob"] = character("ann:bob", HOME);
  snapshot.mobs[1] = mob(1, offset(HOME, 3.0f));
  snapshot.npcs["quessel"] = npc("quessel", offset(HOME, 5.0f));
  snapshot.corpses[2] = corpse(2, offset(HOME, 7.0f));
  snapshot.houses.push_back(house(120, 480, shared::HouseKind::House, shared::HouseFacing::South));
  client.show(snapshot);
  ASSERT_EQ(client.actors(), 5u);
  const engine::Entity own = client.must_find({EntityId::Player{"ann:bob"}});

  WorldState& state = client.get<WorldState>();
  // Read before the reset, which would lose it, so that the emptied state still gets a higher
  // revision than the one before.
  const uint64_t revision = state.revision;
  state = WorldState{};
  state.revision = revision + 1;
  client.app.update();
  EXPECT_EQ(client.actors(), 0u);
  // The chest does not come from a snapshot, so clearing the snapshot's actors must pass it by.
  EXPECT_TRUE(client.find({EntityId::TradeChest{}}));

  client.show(snapshot);
  EXPECT_EQ(client.actors(), 5u);
  EXPECT_NE(client.must_find({EntityId::Player{"ann:bob"}}), own);
}

// Frames without a new snapshot still undo what others did to the actors the snapshot holds.
TEST(ActorSync, WithoutANewSnapshotEditedOrLostActorsAreMadeToMatchIt) {
  SyncClient client;
  shared::WorldSnapshot snapshot;
  snapshot.characters["ann:bob"] = character("ann:bob", HOME);
  snapshot.mobs[1] = mob(1, offset(HOME, 3.0f));
  client.show(snapshot);
  // A frame without a new revision, so the edits below hit actors that the sync has already
  // settled.
  client.app.update();
  const engine::Entity own = client.must_find({EntityId::Player{"ann:bob"}});
  const engine::Entity goblin = client.must_find({EntityId::Mob{1}});

  client.world().get_mut<RenderTarget>(own)->position += glm::vec3(1.0f, 0.0f, 0.0f);
  client.world().get_mut<YawTarget>(goblin)->yaw = 2.0f;
  client.world().get_mut<Seated>(own)->seated = true;
  client.app.update();
  EXPECT_EQ(client.get_on<RenderTarget>(own)->position, ground(HOME));
  EXPECT_EQ(client.get_on<YawTarget>(goblin)->yaw, 0.0f);
  EXPECT_FALSE(client.get_on<Seated>(own)->seated);

  engine::despawn_recursive(client.world(), goblin);
  // Two frames are granted, so the mob need not be back in the very frame after its loss.
  client.app.update();
  client.app.update();
  const auto again = client.find({EntityId::Mob{1}});
  ASSERT_TRUE(again);
  EXPECT_EQ(client.get_on<RenderTarget>(*again)->position, ground(offset(HOME, 3.0f)));
}

TEST(ActorSync, AnUnchangedSnapshotChangesNoTarget) {
  SyncClient client;
  shared::WorldSnapshot snapshot;
  snapshot.characters["ann:bob"] = character("ann:bob", HOME);
  snapshot.mobs[1] = mob(1, offset(HOME, 3.0f));
  snapshot.npcs["quessel"] = npc("quessel", offset(HOME, 5.0f));
  client.show(snapshot);
  // Lets the probe count the spawns before the counts are cleared; otherwise they would pass for
  // later changes.
  client.app.update();
  client.app.update();
  client.get<TargetChanges>() = {};
  // Both calls raise the revision, so the sync must compare values before it writes a target. The
  // second frame also lets the probe see a write that came after its run in the first.
  client.show(snapshot);
  client.show(snapshot);
  EXPECT_EQ(client.get<TargetChanges>().moved, 0u);
  EXPECT_EQ(client.get<TargetChanges>().turned, 0u);

  // The mob moves without turning and the npc turns without moving. If a move also wrote the yaw,
  // or a turn the position, the other count would be 2 instead of 1.
  snapshot.mobs[1].position = offset(HOME, 3.5f);
  snapshot.npcs["quessel"].facing = 1.0f;
  client.show(snapshot);
  client.app.update();
  EXPECT_EQ(client.get<TargetChanges>().moved, 1u);
  EXPECT_EQ(client.get<TargetChanges>().turned, 1u);
}

}  // namespace
}  // namespace client
