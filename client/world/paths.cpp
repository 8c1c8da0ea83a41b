/*
 * Keeps the terrain's paved tiles in step with the placed houses. paved_tiles gathers the tiles,
 * dirty_chunks compares the old and new sets, and rebake_house_paths replaces the chunks that
 * differ. PavedTiles remembers the last set and the house places behind it; the two must stay in
 * step, since the places decide whether the set is computed at all.
 */
#include "client/world/paths.hpp"

#include <algorithm>
#include <iterator>

#include "shared/houses.hpp"

namespace client {

TileSet paved_tiles(std::span<const shared::HouseSnapshot> houses) {
  TileSet tiles;
  for (const shared::HouseSnapshot& house : houses) {
    const shared::HouseSize size = shared::house_size(house.kind, house.facing);
    for (const auto& list : {shared::house_ring(house.tx, house.ty, size.w, size.h),
                             shared::house_footprint(house.tx, house.ty, size.w, size.h)}) {
      for (const shared::TileCoord& tile : list) {
        if (shared::tile_kind(tile.x, tile.y) != shared::TileKind::Water) tiles.insert(tile);
      }
    }
  }
  return tiles;
}

std::vector<TerrainChunk> dirty_chunks(const TileSet& before, const TileSet& after) {
  std::vector<shared::TileCoord> changed;
  // Both sets must iterate in TileOrder, the order the algorithm is told to assume.
  std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                std::back_inserter(changed), TileOrder{});
  std::vector<TerrainChunk> chunks;
  for (const shared::TileCoord& tile : changed) {
    // Floor division keeps negative tiles out of chunk 0: tile -1 belongs to chunk -1.
    const TerrainChunk chunk{floor_div(tile.x, CHUNK_TILES), floor_div(tile.y, CHUNK_TILES)};
    if (std::find(chunks.begin(), chunks.end(), chunk) == chunks.end()) chunks.push_back(chunk);
  }
  return chunks;
}

void rebake_house_paths(engine::Deferred commands, engine::Resource<const WorldState> world,
                        engine::Resource<const WorldAssets> assets,
                        engine::Query<engine::Entity, const TerrainChunk> chunks,
                        engine::Resource<PavedTiles> paved,
                        engine::Resource<engine::AssetStore<engine::Mesh>> meshes) {
  // Most frames move no house, and the set below is a tree of tiles.
  if (same_places(paved.read().house_places, world->snapshot.houses)) return;
  TileSet next = paved_tiles(world->snapshot.houses);
  if (next == paved.read().tiles) {
    // The houses changed but their paving did not; storing the places lets the next frame stop at
    // the first check.
    keep_places(paved->house_places, world->snapshot.houses);
    return;
  }
  // Needs the old tiles, so it comes before they are replaced by the new set below.
  const std::vector<TerrainChunk> dirty = dirty_chunks(paved.read().tiles, next);
  const PavedLookup lookup(next.begin(), next.end());
  for (const TerrainChunk& chunk : dirty) {
    for (auto [entity, at] : chunks) {
      if (at == chunk) commands.despawn_recursive(entity);
    }
    // Runs once per dirty chunk, even when no entity for that chunk was found above.
    spawn_chunk(commands, *meshes, *assets, chunk.cx, chunk.cz, lookup);
  }
  paved->tiles = std::move(next);
  keep_places(paved->house_places, world->snapshot.houses);
}

}  // namespace client
