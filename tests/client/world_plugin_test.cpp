/*
 * Drives a headless client with the world plugin through its app states and reads the results back
 * from ECS queries and resources. An app update comes first, which spawns the game camera.
 * Entering the game then builds the terrain, lights, camp and target ring, and leaving it has to
 * remove them and reset what the stay changed. Tests put their input straight into resources,
 * messages or entities, run further updates and look at the scene afterwards.
 */
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "client/fx/combat_effects.hpp"
#include "client/ui/hud/admin_state.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/world/camera.hpp"
#include "client/world/campfire.hpp"
#include "client/world/grips.hpp"
#include "client/world/rig_debug.hpp"
#include "client/world/skybox.hpp"
#include "client/world/target_ring.hpp"
#include "client/world/targets.hpp"
#include "client/world/terrain.hpp"
#include "client/world/world_plugin.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/environment.hpp"
#include "engine/render/light.hpp"
#include "engine/transform/visibility.hpp"

namespace client {
namespace {

#ifdef TOVRANE_ASSET_DIR
// With an asset directory at hand the app can load real files. The two tests that wait for loaded
// assets sit behind the same macro, so they are built only together with this variant.
AppConfig world_config() {
  AppConfig config = headless_config();
  config.asset_dir = TOVRANE_ASSET_DIR;
  return config;
}
#else
AppConfig world_config() {
  return headless_config();
}
#endif

// Adds the world plugin only when the base client has not brought it along already, so it is not
// registered twice.
struct WorldClient : HeadlessClient {
  WorldClient() : HeadlessClient(world_config()) {
    if (!app.has_plugin<WorldPlugin>()) app.add_plugin(WorldPlugin{});
  }
  // Takes the same terms as a world query, so a const component type counts the entities that
  // carry it.
  template <class... Terms>
  std::size_t count() {
    return app.world().query<Terms...>().count();
  }
  // A state change is requested first and must be complete after a single update. The ASSERT here
  // returns from this helper only; the calling test carries on after a failure.
  void go(AppState next) {
    request(next);
    app.update();
    ASSERT_EQ(state(), next);
  }
};

// The scene reduced to counts, so that two stays compare with one ==. With all fields zero by
// default, StaySnapshot{} stands for a scene with nothing of the game left in it.
struct StaySnapshot {
  std::size_t suns = 0;
  std::size_t lights = 0;
  std::size_t chunks = 0;
  std::size_t water = 0;
  std::size_t chests = 0;
  // Children of the chest visited last, which is a clear answer only while chests is 1.
  std::size_t chest_children = 0;
  std::size_t fire_lights = 0;
  std::size_t embers = 0;
  std::size_t rings = 0;

  bool operator==(const StaySnapshot&) const = default;
};

StaySnapshot look(WorldClient& client) {
  StaySnapshot out;
  for (auto [light] : client.app.world().query<const engine::DirectionalLight>()) {
    ++out.lights;
    // A sun is a directional light that casts shadows, so suns is a part of lights: the game has
    // two lights and one sun.
    out.suns += light.shadows_enabled ? 1 : 0;
  }
  out.chunks = client.count<const TerrainChunk>();
  out.water = client.count<const WaterSurface>();
  for (auto [id, children] : client.app.world().query<const EntityId, const engine::Children>()) {
    if (!std::holds_alternative<EntityId::TradeChest>(id.value)) continue;
    ++out.chests;
    out.chest_children = children.entities.size();
  }
  out.fire_lights = client.count<const FireLight>();
  out.embers = client.count<const Ember>();
  out.rings = client.count<const TargetRing>();
  return out;
}

// Compares the counts of a first stay, the state after leaving and a second stay. Entities left
// over would show up in the middle check, and doubled ones in the last.
TEST(WorldPlugin, EnteringAndLeavingGameTwiceLeavesOneFreshStay) {
  WorldClient client;
  client.app.update();
  EXPECT_EQ(client.count<const GameCamera>(), 1u);
  ASSERT_TRUE(client.app.world().has_resource<WorldAssets>());

  client.go(AppState::Game);
  const StaySnapshot first = look(client);
  EXPECT_EQ(first.lights, 2u);
  EXPECT_EQ(first.suns, 1u);
  // Only a range is fixed for the chunks here; the exact number of the first stay is what the
  // second one has to match at the end.
  EXPECT_GT(first.chunks, 45u);
  EXPECT_LE(first.chunks, 540u);
  EXPECT_EQ(first.water, 1u);
  EXPECT_EQ(first.chests, 1u);
  EXPECT_EQ(first.chest_children, 22u);
  EXPECT_EQ(first.fire_lights, 1u);
  EXPECT_EQ(first.embers, 6u);
  EXPECT_EQ(first.rings, 1u);
  EXPECT_EQ(client.get<engine::AmbientLight>().brightness, 70.0f);

  // What the stay changed, for the teardown to reset.
  client.get<CameraZoom>().value = 0.5f;
  // The values written here differ from those expected after leaving, so a missing reset shows.
  // The exception is running: it is true at startup, set to false here and expected to be false
  // afterwards, so teardown must not bring the startup value back.
  client.get<MoveInput>() = MoveInput{{1.0f, 0.0f}, false};
  client.get<PavedTiles>().tiles.insert({1, 2});
  // Default-constructed entities still fill the two optionals, so the reset has to empty them and
  // not just overwrite the handles. Tavern differs from the House expected later.
  client.get<PlacingDeed>() =
      PlacingDeed{engine::Entity{}, engine::Entity{}, shared::HouseKind::Tavern, true, true, true};
  client.get<SelectedHouse>().tile = shared::TileCoord{3, 4};
  client.get<AdminState>() = AdminState{2, 2};
  client.get<PropBake>().baked = true;
  client.get<CharView>() = CharView{1.0f, 0.5f, 12.0f, true};
  client.get<WorldLabels>().labels.emplace(EntityId{EntityId::Mob{1}}, engine::Entity{});

  client.go(AppState::Intro);
  EXPECT_EQ(client.count<const GameEntity>(), 0u);
  EXPECT_EQ(look(client), StaySnapshot{});
  // The camera outlives the stay: no GameEntity is left at this point, yet the camera is still
  // there.
  EXPECT_EQ(client.count<const GameCamera>(), 1u);
  EXPECT_EQ(client.get<CameraZoom>().value, 1.0f);
  EXPECT_EQ(client.get<MoveInput>().dir, glm::vec2(0.0f));
  EXPECT_FALSE(client.get<MoveInput>().running);
  // The next stay opens in the follow view; the orbit is kept for the next visit.
  EXPECT_EQ(client.get<CharView>().active, false);
  // The distance set above, not the starting value of 6.
  EXPECT_EQ(client.get<CharView>().dist, 12.0f);
  EXPECT_TRUE(client.get<PavedTiles>().tiles.empty());
  const PlacingDeed& placing = client.get<PlacingDeed>();
  EXPECT_FALSE(placing.ghost.has_value());
  EXPECT_FALSE(placing.hint.has_value());
  EXPECT_EQ(placing.kind, shared::HouseKind::House);
  EXPECT_FALSE(placing.active || placing.skip_click || placing.rotated);
  EXPECT_FALSE(client.get<SelectedHouse>().tile.has_value());
  EXPECT_EQ(client.get<AdminState>(), AdminState{});
  EXPECT_FALSE(client.get<PropBake>().baked);
  EXPECT_TRUE(client.get<WorldLabels>().labels.empty());

  client.go(AppState::Game);
  EXPECT_EQ(look(client), first);
}

// A new house must replace the terrain of the chunk it stands in and leave the neighbouring chunk
// alone.
TEST(WorldPlugin, HousePavingRebuildsItsChunkInTheGame) {
  WorldClient client;
  client.app.update();
  client.go(AppState::Game);
  // Returns the entities themselves in query order. A rebuilt chunk therefore differs from the old
  // one even when its content is the same.
  const auto chunk_entities = [&client](TerrainChunk chunk) {
    std::vector<engine::Entity> out;
    for (auto [entity, at] : client.app.world().query<engine::Entity, const TerrainChunk>()) {
      if (at == chunk) out.push_back(entity);
    }
    return out;
  };
  const auto before_17 = chunk_entities({1, 7});
  const auto before_27 = chunk_entities({2, 7});
  client.get<WorldState>().snapshot.houses.push_back(
      shared::HouseSnapshot{100, 498, shared::HouseKind::House, shared::HouseFacing::South, "a", "a"});
  // The house gets two frames to reach the paving and the terrain before anything is checked.
  client.app.update();
  client.app.update();
  EXPECT_EQ(client.get<PavedTiles>().tiles.size(), 20u);
  const auto after_17 = chunk_entities({1, 7});
  // The loop below would also hold for a chunk that was despawned and never built again, so a
  // replacement is required first.
  ASSERT_FALSE(after_17.empty());
  for (const engine::Entity e : before_17)
    EXPECT_FALSE(client.app.world().alive(e));
  EXPECT_EQ(chunk_entities({2, 7}), before_27);

  // The next stay with the same house paves it again.
  client.go(AppState::Intro);
  // The house is not pushed again: it stays in the WorldState snapshot while leaving empties
  // PavedTiles, so the 20 tiles are paved anew.
  client.go(AppState::Game);
  client.app.update();
  EXPECT_EQ(client.get<PavedTiles>().tiles.size(), 20u);
}

TEST(WorldPlugin, CameraStartsAtItsPoseAndResourcesHaveTheirDefaults) {
  WorldClient client;
  client.app.update();
  const auto camera = client.app.world().query<const engine::Transform, engine::With<GameCamera>>().single();
  ASSERT_TRUE(camera.has_value());
  const auto& [transform] = *camera;
  EXPECT_EQ(transform.translation, CAMERA_START);
  // A camera looks along its local -z, so turning that axis gives the view direction.
  const glm::vec3 forward = transform.rotation * glm::vec3(0, 0, -1);
  // The cross product of two unit vectors vanishes when they lie on one line. Roll about the view
  // axis is not part of this check.
  EXPECT_NEAR(glm::length(glm::cross(forward, glm::normalize(glm::vec3(-9.9f, -22.0f, -9.9f)))), 0.0f, 1e-5f);
  EXPECT_EQ(client.get<HeldGrips>().grips.size(), 33u);
  EXPECT_EQ(client.get<HeldGrips>().grips.at("Sword_Wood_01@hand_r").s, 1.25f);
  EXPECT_TRUE(client.get<WornGrips>().grips.empty());
  EXPECT_EQ(client.get<WeaponGrip>().grip.t, glm::vec3(0.18f, -0.01f, 0.477f));
  EXPECT_EQ(client.get<CharView>().dist, 6.0f);
  EXPECT_TRUE(client.get<MoveInput>().running);
}

TEST(WorldPlugin, TargetRingFollowsNodesAndMobsAndDropsDepletedNodes) {
  WorldClient client;
  client.app.update();
  client.go(AppState::Game);
  // Dereferences the result unchecked, so it needs exactly one ring, which exists only during a
  // stay in the game.
  const auto ring = [&client] {
    return *client.app.world()
                .query<const engine::Transform, const engine::Visibility, engine::With<TargetRing>>()
                .single();
  };
  // Looks the material up again on each call, so it sees a changed colour as well as a swapped
  // handle.
  const auto edge_colour = [&client] {
    const auto& mats = client.get<RingMats>();
    return client.get<engine::AssetStore<engine::StandardMaterial>>().get(mats.edge)->base_color;
  };
  client.get<CurrentTarget>() = CurrentTarget{"12,-3", shared::TargetType::Node};
  client.app.update();
  {
    const auto [transform, visibility] = ring();
    EXPECT_EQ(visibility, engine::Visibility::Inherited);
    // Tile (12, -3) has its centre at 12 + 0.5 = 12.5 and -3 + 0.5 = -2.5; the ring floats 0.12
    // above the ground there.
    EXPECT_EQ(transform.translation, glm::vec3(12.5f, shared::ground_height(12.5f, -2.5f) + 0.12f, -2.5f));
    EXPECT_EQ(edge_colour(), engine::linear_from_srgb(glm::vec4(0.3f, 0.9f, 0.3f, 1.0f)));
  }
  // Depleting the targeted node clears the target itself, not just the ring.
  client.get<DepletedNodes>().tiles.insert({12, -3});
  client.app.update();
  EXPECT_EQ(client.get<CurrentTarget>().target_type, shared::TargetType::None);
  EXPECT_TRUE(client.get<CurrentTarget>().target_id.empty());
  EXPECT_EQ(std::get<1>(ring()), engine::Visibility::Hidden);

  // A mob without an entity keeps its target and only hides the ring, so the ring appears as soon
  // as a mob with id 5 is spawned.
  client.get<CurrentTarget>() = CurrentTarget{"5", shared::TargetType::Mob};
  client.app.update();
  EXPECT_EQ(std::get<1>(ring()), engine::Visibility::Hidden);
  EXPECT_EQ(client.get<CurrentTarget>().target_id, "5");
  client.app.world().spawn(EntityId{EntityId::Mob{5}}, RenderTarget{{20.0f, 1.0f, 30.0f}});
  client.app.update();
  EXPECT_EQ(std::get<1>(ring()), engine::Visibility::Inherited);
  EXPECT_EQ(std::get<0>(ring()).translation.x, 20.0f);
  EXPECT_EQ(edge_colour(), engine::linear_from_srgb(glm::vec4(1.0f, 0.22f, 0.12f, 1.0f)));
}

TEST(WorldPlugin, AttackShowsASwingAndANumberThatExpire) {
  WorldClient client;
  // Each update now advances time by exactly 100 ms, which lets the loops below count lifetimes in
  // frames.
  client.app.use_manual_clock(std::chrono::milliseconds(100));
  client.app.update();
  client.go(AppState::Game);
  client.get<engine::Messages<FxEvent>>().emit(FxEvent{FxEvent::Attack{
      "k", {100.0f, 200.0f}, {101.0f, 200.0f}, 7, shared::TargetType::Player, shared::TargetType::Mob}});
  // A heal shows a number but no swing, hence two numbers and one swing.
  client.get<engine::Messages<FxEvent>>().emit(FxEvent{FxEvent::Heal{{100.0f, 200.0f}, 3}});
  client.app.update();
  EXPECT_EQ(client.count<const SwordSwing>(), 1u);
  EXPECT_EQ(client.count<const FloatingNumber>(), 2u);
  // Four more frames add 0.4 s, past the 0.3 s of a swing but within the one second of a number.
  for (int i = 0; i < 4; ++i)
    client.app.update();
  EXPECT_EQ(client.count<const SwordSwing>(), 0u);
  EXPECT_EQ(client.count<const FloatingNumber>(), 2u);
  // Twelve frames make 1.2 s in all, so the numbers have run out too.
  for (int i = 0; i < 8; ++i)
    client.app.update();
  EXPECT_EQ(client.count<const FloatingNumber>(), 0u);
}

#ifdef TOVRANE_ASSET_DIR
TEST(WorldPlugin, SkyBoxLandsOnTheGameCameraOnceItsFacesHaveLoaded) {
  WorldClient client;
  // Loading takes an unknown number of frames, so the test polls. It never enters the game: the
  // sky goes on the camera that exists from the start.
  ASSERT_TRUE(client.update_until([&client] { return client.get<SkyboxFaces>().done; }));
  const auto sky = client.app.world().query<const engine::Skybox, engine::With<GameCamera>>().single();
  ASSERT_TRUE(sky.has_value());
  const auto& [skybox] = *sky;
  EXPECT_EQ(skybox.brightness, 1000.0f);
  const auto* cube = client.get<engine::AssetStore<engine::Image>>().get(skybox.image);
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->array_layers, 6u);
}
#endif

#ifdef TOVRANE_ASSET_DIR
TEST(WorldPlugin, PropsAreMergedOnceTheGeneratedModelsHaveLoaded) {
  WorldClient client;
  client.app.update();
  client.go(AppState::Game);
  ASSERT_TRUE(client.update_until([&client] { return client.get<PropBake>().baked; }));
  client.app.update();
  const std::size_t merged = client.count<const MergedProps>();
  EXPECT_GT(merged, 0u);
  EXPECT_LE(merged, 180u * 8u);
  // A further frame without changes must not merge the props a second time.
  client.app.update();
  EXPECT_EQ(client.count<const MergedProps>(), merged);
}
#endif

// The arguments are taken as they are, with no half tile added: the second becomes z, and y comes
// from the ground height.
TEST(WorldPlugin, TileToWorldStandsOnTheGround) {
  EXPECT_EQ(tile_to_world(160.5f, 498.5f), glm::vec3(160.5f, shared::ground_height(160.5f, 498.5f), 498.5f));
}

}  // namespace
}  // namespace client
