#include "client/world/world_plugin.hpp"

#include <glm/gtc/quaternion.hpp>

#include "client/app/app_state.hpp"
#include "client/world/anim_systems.hpp"
#include "client/world/camera.hpp"
#include "client/world/campfire.hpp"
#include "client/world/chest.hpp"
#include "client/world/corpse_settle.hpp"
#include "client/world/gear_systems.hpp"
#include "client/world/grips.hpp"
#include "client/world/input_order.hpp"
#include "client/world/motion.hpp"
#include "client/world/movement_input.hpp"
#include "client/world/pick.hpp"
#include "client/world/placement.hpp"
#include "client/world/rig_debug.hpp"
#include "client/world/skybox.hpp"
#include "client/world/sync_entities.hpp"
#include "client/world/target_ring.hpp"
#include "client/world/terrain.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material_plugin.hpp"
#include "engine/transform/transform.hpp"
#include "shared/map.hpp"

namespace client {
namespace {

constexpr float LIGHT_DEPTH_BIAS = 0.02f;
constexpr float LIGHT_NORMAL_BIAS = 1.8f;

// Euler angles applied in the order Y, X, Z.
glm::quat euler_yxz(float y, float x, float z) {
  return glm::angleAxis(y, glm::vec3{0, 1, 0}) * glm::angleAxis(x, glm::vec3{1, 0, 0}) *
         glm::angleAxis(z, glm::vec3{0, 0, 1});
}

engine::Transform turned(glm::quat rotation) {
  engine::Transform transform;
  transform.rotation = rotation;
  return transform;
}

engine::DirectionalLight directional(glm::vec4 srgb, float lux, bool shadows) {
  engine::DirectionalLight light;
  light.color = srgb;
  light.illuminance = lux;
  light.shadows_enabled = shadows;
  light.shadow_depth_bias = LIGHT_DEPTH_BIAS;
  light.shadow_normal_bias = LIGHT_NORMAL_BIAS;
  return light;
}

void insert_world_resources(engine::App& app) {
  app.insert_resource_if_absent(CameraZoom{});
  app.insert_resource_if_absent(CharView{});
  app.insert_resource_if_absent(MoveInput{});
  app.insert_resource_if_absent(KeyboardCaptured{});
  app.insert_resource_if_absent(PickResult{});
  app.insert_resource_if_absent(PlacingDeed{});
  app.insert_resource_if_absent(WeaponGrip{});
  app.insert_resource_if_absent(ShieldGrip{});
  app.insert_resource_if_absent(DaggerGrip{});
  app.insert_resource_if_absent(HeldGrips{});
  app.insert_resource_if_absent(WornGrips{});
  app.insert_resource(rig_debug_from_env());
  app.insert_resource_if_absent(PropBake{});
  app.insert_resource_if_absent(PavedTiles{});
  if (!app.world().has_resource<SkyboxFaces>()) {
    // Without an asset server there is nothing to load: the sky box counts as done.
    auto* server = app.world().resource_mut<engine::AssetServer>();
    app.insert_resource(server ? skybox_faces_from_env(*server) : SkyboxFaces{{}, true});
  }
}

}  // namespace

glm::vec3 tile_to_world(float x, float z) {
  return {x, shared::ground_height(x, z), z};
}

void setup_game(engine::Deferred commands, engine::Resource<engine::AssetStore<engine::Mesh>> meshes,
                engine::Resource<const WorldAssets> assets) {
  commands.spawn(GameEntity{}, directional({1.0f, 0.87f, 0.7f, 1.0f}, 5500.0f, true),
                 engine::CascadeShadowConfig{0.1f, 90.0f, 0.2f}, turned(euler_yxz(-0.6f, -0.9f, 0.0f)));
  commands.spawn(GameEntity{}, directional({0.55f, 0.63f, 0.8f, 1.0f}, 1300.0f, false),
                 turned(euler_yxz(2.4f, -0.5f, 0.0f)));
  commands.insert_resource(engine::AmbientLight{{0.3f, 0.36f, 0.48f, 1.0f}, 70.0f});
  spawn_terrain(commands, *meshes, *assets);
}

void teardown_game(engine::Deferred commands,
                   engine::Query<engine::Entity, engine::With<GameEntity>> entities,
                   engine::Resource<CameraZoom> zoom, engine::Resource<MoveInput> move,
                   engine::Resource<PavedTiles> paved, engine::Resource<PlacingDeed> placing,
                   engine::Resource<PropBake> props) {
  for (auto [entity] : entities)
    commands.despawn_recursive(entity);
  zoom->value = 1.0f;
  move->dir = {0.0f, 0.0f};  // the run/walk choice stays
  *paved = PavedTiles{};
  // The ghost and hint went with the other game entities.
  *placing = PlacingDeed{};
  // The merged props went with the other game entities; the next stay bakes them anew.
  props->baked = false;
}

void WorldPlugin::build(engine::App& app) {
  app.add_plugin(CampfirePlugin{});
  app.add_plugin(TargetRingPlugin{});
  app.add_plugin(engine::MaterialPlugin<WaterMaterial>{});
  insert_world_resources(app);

  app.add_systems(engine::Startup, engine::system<&init_world_assets>(), engine::system<&setup_camera>());
  // In every state: the sky shows as soon as its faces have loaded, usually on the intro screen.
  app.add_systems(engine::Update, engine::system<&assemble_skybox>());
  app.add_systems(engine::on_enter(AppState::Game), engine::system<&setup_game>(),
                  engine::system<&spawn_chest>(), engine::system<&announce_running>());
  app.add_systems(engine::on_exit(AppState::Game), engine::system<&teardown_game>());

  const engine::Condition in_game = engine::in_state(AppState::Game);
  app.add_systems(engine::Update,
                  engine::SystemGroup(engine::system<&merge_props>(), engine::system<&rebake_house_paths>())
                      .run_if(in_game));
  app.add_systems(engine::Update, engine::system<&sync_entities>().run_if(in_game));
  app.declare_set<AnimSystems>();
  for (const AppState state : {AppState::Game, AppState::Characters, AppState::CreateCharacter})
    app.add_systems(engine::Update,
                    engine::system<&animate_walks>().in_set<AnimSystems>().run_if(engine::in_state(state)));
  add_gear_systems(app);
  app.add_systems(engine::Update, engine::system<&trigger_attack_anims>().run_if(in_game));
  app.add_systems(
      engine::Update,
      engine::SystemGroup(engine::system<&lerp_to_target>(), engine::system<&corpse_tumble_system>(),
                          engine::system<&corpse_ground_system>(), engine::system<&movement_input>(),
                          engine::system<&camera_follow>(), engine::system<&camera_zoom>(),
                          engine::system<&charview_orbit>())
          .run_if(in_game));

  // The game's input order: hover over the HUD, then picking, then the HUD's input, then house placement.
  // Each system joins its set and orders itself against the set before it.
  app.declare_set<HudHoverSet>();
  app.declare_set<PickSet>();
  app.declare_set<HudInputSet>();
  app.declare_set<PlacementSet>();
  app.add_systems(engine::Update,
                  engine::system<&pick_system>().in_set<PickSet>().after<HudHoverSet>().run_if(in_game));
  // After the pick as well, so that the order holds before the HUD's input joins its set.
  app.add_systems(
      engine::Update,
      engine::system<&placement_system>().in_set<PlacementSet>().after<HudInputSet>().after<PickSet>().run_if(
          in_game));

  // Registered with their own subsystems, under the same run conditions:
  // - in Game: the six rig overlay systems (rig_debug_freeze after AnimSystems);
  // - in Characters: the rig overlay systems.
}

}  // namespace client
