#pragma once
// The paving around and under every placed building: the terrain draws those tiles as path, following
// the buildings of the latest snapshot.

#include <span>
#include <vector>

#include "client/app/state.hpp"
#include "client/world/assets.hpp"
#include "client/world/house_places.hpp"
#include "client/world/terrain.hpp"
#include "client/world/tile_set.hpp"
#include "engine/app/system_param.hpp"
#include "engine/scene/mesh.hpp"
#include "shared/snapshot.hpp"

namespace client {

// The paving the chunk meshes show.
struct PavedTiles {
  TileSet tiles;
  std::vector<HousePlacement> house_places;  // the houses behind `tiles`
};

// The ring and footprint of every building, without the sea tiles.
TileSet paved_tiles(std::span<const shared::HouseSnapshot> houses);

// The chunks holding a tile that is in exactly one of the two sets, each once, in order.
std::vector<TerrainChunk> dirty_chunks(const TileSet& before, const TileSet& after);

// Per frame in the game: re-meshes exactly the chunks whose paving changed.
void rebake_house_paths(engine::Deferred commands, engine::Resource<const WorldState> world,
                        engine::Resource<const WorldAssets> assets,
                        engine::Query<engine::Entity, const TerrainChunk> chunks,
                        engine::Resource<PavedTiles> paved,
                        engine::Resource<engine::AssetStore<engine::Mesh>> meshes);

}  // namespace client
