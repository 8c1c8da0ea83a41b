#pragma once
// The root plugin of everything in the 3-D world, and the lifecycle of one stay in the game: lights and
// terrain on entering `Game`, every `GameEntity` removed and the world's per-stay resources reset on leaving
// it (the HUD resets its own).

#include <glm/vec3.hpp>

#include "client/app/state.hpp"
#include "client/world/assets.hpp"
#include "client/world/camera_zoom.hpp"
#include "client/world/entities.hpp"
#include "client/world/input_state.hpp"
#include "client/world/paths.hpp"
#include "client/world/props.hpp"
#include "engine/app/app.hpp"

namespace client {

struct WorldPlugin final : engine::Plugin {
  void build(engine::App& app) override;
};

// The sun, the fill light, the ambient light and the terrain.
void setup_game(engine::Deferred commands, engine::Resource<engine::AssetStore<engine::Mesh>> meshes,
                engine::Resource<const WorldAssets> assets);

void teardown_game(engine::Deferred commands,
                   engine::Query<engine::Entity, engine::With<GameEntity>> entities,
                   engine::Resource<CameraZoom> zoom, engine::Resource<MoveInput> move,
                   engine::Resource<PavedTiles> paved, engine::Resource<PlacingDeed> placing,
                   engine::Resource<PropBake> props);

// The point on the ground at ground-plane point (x, z); a tile's centre is tile + 0.5.
glm::vec3 tile_to_world(float x, float z);

}  // namespace client
