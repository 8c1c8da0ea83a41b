/*
 * Checks the mesh builders for ground chunks, water and sea floor, and the paving around houses,
 * against the heights and tile kinds of the shared map. A chunk covers 64 by 64 tiles, and a chunk
 * mesh holds the tiles of one kind, four vertices to a tile. The paving tests go the whole way
 * from house snapshots through paved_tiles to dirty_chunks and the rebuilt mesh. Many checks name
 * fixed tiles of the map, so an edit of the map there can break them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <glm/geometric.hpp>

#include "client/world/paths.hpp"
#include "client/world/terrain.hpp"
#include "shared/houses.hpp"
#include "shared/map.hpp"

namespace client {
namespace {

using shared::TileKind;

const PavedLookup NO_PAVING;

// The first vertex of the quad whose first corner is tile (x, z)'s corner, or none.
std::optional<std::size_t> quad_of(const engine::Mesh& mesh, int32_t x, int32_t z) {
  for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
    const glm::vec3 p = mesh.positions[v];
    // A corner point is shared by neighbouring tiles, so the vertex two further on must be the
    // opposite corner as well. The size test has to come before those reads. Exact float
    // comparison works because tile corners are whole numbers and the height comes from the same
    // function.
    if (p.x == static_cast<float>(x) && p.z == static_cast<float>(z) && p.y == shared::vertex_height(x, z) &&
        v + 3 < mesh.positions.size() && mesh.positions[v + 2].x == static_cast<float>(x + 1) &&
        mesh.positions[v + 2].z == static_cast<float>(z + 1)) {
      return v;
    }
  }
  return std::nullopt;
}

// A chunk without a mesh counts as not having the tile.
bool mesh_has_tile(const std::optional<engine::Mesh>& mesh, int32_t x, int32_t z) {
  return mesh && quad_of(*mesh, x, z).has_value();
}

TEST(TerrainChunks, ChunkAtTheSouthWestCornerHoldsOnlyWater) {
  for (std::size_t k = 0; k < TERRAIN_KIND_COUNT; ++k) {
    // A kind that does not occur in the chunk gives no mesh at all, not an empty one. Water fills
    // all 4096 tiles here, so it has 16384 vertices and 24576 indices.
    const auto mesh = build_chunk_mesh(0, 8, static_cast<TileKind>(k), NO_PAVING);
    if (static_cast<TileKind>(k) == TileKind::Water) {
      ASSERT_TRUE(mesh.has_value());
      EXPECT_EQ(mesh->positions.size(), 64u * 64u * 4u);
      EXPECT_EQ(mesh->index_count(), 64u * 64u * 6u);
    } else {
      EXPECT_FALSE(mesh.has_value()) << "kind " << k;
    }
  }
}

TEST(TerrainChunks, ChunksOutsideTheGridYieldNothing) {
  EXPECT_FALSE(build_chunk_mesh(-1, 0, TileKind::Water, NO_PAVING).has_value());
  // Valid columns run from 0 to CHUNK_COLUMNS - 1, so the count itself is the first one outside;
  // the same goes for the rows.
  EXPECT_FALSE(build_chunk_mesh(CHUNK_COLUMNS, 0, TileKind::Water, NO_PAVING).has_value());
  EXPECT_FALSE(build_chunk_mesh(0, CHUNK_ROWS, TileKind::Water, NO_PAVING).has_value());
}

TEST(TerrainChunks, TileNormalsFollowTheCornerHeights) {
  EXPECT_EQ(tile_normal(0.5f, 0.5f, 0.5f, 0.5f), glm::vec3(0.0f, 1.0f, 0.0f));
  const glm::vec3 slope = tile_normal(0.0f, 1.0f, 1.0f, 0.0f);  // corners at x + 1 one higher
  // Ground that rises towards +x leans its normal towards -x: (-1, 1, 0) brought to length 1.
  EXPECT_NEAR(slope.x, -std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(slope.y, std::sqrt(0.5f), 1e-6f);
  EXPECT_EQ(slope.z, 0.0f);
  // A height that is not a number must give the upright normal instead of spreading into the mesh.
  EXPECT_EQ(tile_normal(NAN, 0.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST(TerrainChunks, TextureTurnsFollowTheTilePattern) {
  const auto water = build_chunk_mesh(0, 0, TileKind::Water, NO_PAVING);
  ASSERT_TRUE(water.has_value());
  const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  struct Case {
    int32_t x, z;
    uint32_t r;
  };
  for (const Case c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{0, 1, 3}, Case{1, 1, 2}}) {
    ASSERT_EQ(shared::tile_kind(c.x, c.z), TileKind::Water);
    const auto v = quad_of(*water, c.x, c.z);
    ASSERT_TRUE(v.has_value()) << c.x << "," << c.z;
    // r turns the texture by quarter turns. For tile (1, 0) r is 1, so vertex 0 gets corner 1 and
    // vertex 3 gets (1 + 3) & 3 = 0.
    for (uint32_t k = 0; k < 4; ++k)
      EXPECT_EQ(water->uv0[*v + k], corners[(c.r + k) & 3]) << c.x << "," << c.z;
  }
}

TEST(TerrainChunks, BridgePlankAtTheWaterGetsOneRailingAndPlanksAlongZ) {
  ASSERT_EQ(shared::tile_kind(159, 510), TileKind::Wood);
  ASSERT_EQ(shared::tile_kind(158, 510), TileKind::Water);
  // Tile (159, 510) lies in chunk (2, 7), as 159 / 64 is 2 and 510 / 64 is 7.
  const auto wood = build_chunk_mesh(2, 7, TileKind::Wood, NO_PAVING);
  ASSERT_TRUE(wood.has_value());
  const auto v = quad_of(*wood, 159, 510);
  ASSERT_TRUE(v.has_value());
  for (std::size_t k = 0; k < 4; ++k) {
    const glm::vec3 p = wood->positions[*v + k];
    // u follows z and v follows x, which lays the planks along z; one repeat of the texture spans
    // 3 units.
    EXPECT_EQ(wood->uv0[*v + k], glm::vec2(p.z / 3.0f, p.x / 3.0f));
  }
  // Two posts and a rail: three boxes of 24 vertices follow the plank's quad.
  const std::size_t after = *v + 4;
  // Must hold before the loop below, which reads up to vertex after + 71.
  ASSERT_GE(wood->positions.size(), after + 72);
  // The next plank of the row follows right after the three boxes.
  ASSERT_EQ(shared::tile_kind(160, 510), TileKind::Wood);
  // This also proves that there is just one railing: a second would push the next plank further
  // back.
  EXPECT_EQ(quad_of(*wood, 160, 510), std::optional<std::size_t>(after + 72));
  // The rail lies along the west edge (x = 159), widened to +-0.035 around it.
  float min_x = 1e9f, max_x = -1e9f;
  for (std::size_t i = after + 48; i < after + 72; ++i) {
    min_x = std::min(min_x, wood->positions[i].x);
    max_x = std::max(max_x, wood->positions[i].x);
  }
  EXPECT_FLOAT_EQ(min_x, 159.0f - 0.035f);
  EXPECT_FLOAT_EQ(max_x, 159.0f + 0.035f);
}

TEST(TerrainChunks, PushCuboidFacesWindOutwards) {
  std::vector<glm::vec3> positions, normals;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> indices;
  // The sides are 3, 4 and 6 long and the corners share no coordinate, so swapped axes show up in
  // the texture checks below.
  push_cuboid(positions, normals, uvs, indices, {1, 2, 3}, {4, 6, 9});
  ASSERT_EQ(positions.size(), 24u);
  ASSERT_EQ(indices.size(), 36u);
  for (std::size_t t = 0; t < indices.size(); t += 3) {
    const glm::vec3 a = positions[indices[t]], b = positions[indices[t + 1]], c = positions[indices[t + 2]];
    // A positive product means that the triangle runs counterclockwise seen from outside, the way
    // its normal points.
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), normals[indices[t]]), 0.0f) << "triangle " << t / 3;
  }
  EXPECT_EQ(uvs[0], glm::vec2(1 * 0.33333334f, 9 * 0.33333334f));  // top face: x, z
  EXPECT_EQ(uvs[8], glm::vec2(1 * 0.33333334f, 2 * 0.33333334f));  // +z side: x, y
}

TEST(TerrainWater, MarginBlocksAreWaterAndInlandBlocksAreNot) {
  const engine::Mesh water = build_water_mesh();
  ASSERT_FALSE(water.positions.empty());
  EXPECT_EQ(water.positions[0], glm::vec3(-12.0f, 0.0f, -12.0f));
  // Vertex 2 is the far corner of a block 2 units wide: -12 + 2 = -10, scaled by one seventh.
  EXPECT_EQ(water.uv0[2], glm::vec2(-10.0f, -10.0f) * 0.14285715f);
  EXPECT_EQ(water.index_count() * 4, water.positions.size() * 6);
  // A block whose nine corners all stand on land gets no quad.
  bool found_inland = false;
  // Walks the same grid of 2-unit blocks as the mesh, starting at -12, and stops at the first dry
  // block.
  for (int32_t z = -12; z < 588 && !found_inland; z += 2) {
    for (int32_t x = -12; x < 332 && !found_inland; x += 2) {
      bool dry = true;
      for (int j = 0; j <= 2; ++j)
        for (int i = 0; i <= 2; ++i)
          dry = dry && shared::vertex_height(x + i, z + j) >= 0.02f;
      if (!dry) continue;
      found_inland = true;
      for (std::size_t v = 0; v < water.positions.size(); v += 4) {
        EXPECT_FALSE(water.positions[v].x == static_cast<float>(x) &&
                     water.positions[v].z == static_cast<float>(z));
      }
    }
  }
  // Without a dry block the loop would have checked nothing and still passed.
  EXPECT_TRUE(found_inland);
}

TEST(TerrainWater, SeaFloorSpansTheWaterBelowTheDeepestBed) {
  const engine::Mesh floor = build_sea_floor_mesh();
  ASSERT_EQ(floor.positions.size(), 4u);
  EXPECT_EQ(floor.positions[0], glm::vec3(-12.0f, -0.85f, -12.0f));
  EXPECT_EQ(floor.positions[2], glm::vec3(332.0f, -0.85f, 588.0f));
  // The first triangle goes from corner 0 straight to the opposite corner, which settles the side
  // it faces.
  EXPECT_EQ(floor.index_at(1), 2u);
}

TEST(HousePaths, HouseFacingSouthPavesItsRingAndFootprintInOneChunk) {
  const shared::HouseSnapshot house{100, 498, shared::HouseKind::House, shared::HouseFacing::South, "a", "a"};
  const TileSet paved = paved_tiles(std::span(&house, 1));
  // The footprint is 2 by 3 tiles, and a ring one tile wide makes it 4 by 5 = 20, from (99, 497)
  // to (102, 501).
  ASSERT_EQ(paved.size(), 20u);
  EXPECT_EQ(*paved.begin(), (shared::TileCoord{99, 497}));
  EXPECT_EQ(*paved.rbegin(), (shared::TileCoord{102, 501}));
  EXPECT_EQ(dirty_chunks({}, paved), (std::vector<TerrainChunk>{{1, 7}}));

  const PavedLookup lookup(paved.begin(), paved.end());
  ASSERT_EQ(shared::tile_kind(100, 498), TileKind::Grass);
  // Paving moves a tile from the Grass mesh to the Path mesh. The last check, without paving,
  // shows that the tile would otherwise be in the Grass mesh.
  EXPECT_TRUE(mesh_has_tile(build_chunk_mesh(1, 7, TileKind::Path, lookup), 100, 498));
  EXPECT_FALSE(mesh_has_tile(build_chunk_mesh(1, 7, TileKind::Grass, lookup), 100, 498));
  EXPECT_TRUE(mesh_has_tile(build_chunk_mesh(1, 7, TileKind::Grass, NO_PAVING), 100, 498));
}

TEST(HousePaths, SharedRingTilesArePavedOnceAndOrderDoesNotMatter) {
  const shared::HouseSnapshot a{100, 498, shared::HouseKind::House, shared::HouseFacing::South, "a", "a"};
  const shared::HouseSnapshot b{103, 498, shared::HouseKind::House, shared::HouseFacing::South, "b", "b"};
  const std::vector<shared::HouseSnapshot> both{a, b}, swapped{b, a};
  const TileSet paved = paved_tiles(both);
  EXPECT_EQ(paved, paved_tiles(swapped));
  // House a paves x = 99 to 102 and b paves 102 to 105, so they share the five tiles at x = 102.
  EXPECT_EQ(paved.size(), 20u + 20u - 5u);  // the ring column x = 102 .. 103 overlaps by one column
  // Removing one keeps the shared tiles paved.
  const TileSet only_a = paved_tiles(std::span(&a, 1));
  EXPECT_TRUE(only_a.contains({102, 499}));
  // Dirty chunks come from the difference between two sets, so equal sets need no rebuild.
  EXPECT_TRUE(dirty_chunks(paved, paved).empty());
}

TEST(HousePaths, RingOverTheSeaStaysUnpavedAndChunkBordersDirtyBothSides) {
  // A ring crossing x = 128 touches chunks 1 and 2.
  const shared::HouseSnapshot house{127, 498, shared::HouseKind::House, shared::HouseFacing::South, "a", "a"};
  const TileSet paved = paved_tiles(std::span(&house, 1));
  EXPECT_EQ(dirty_chunks({}, paved), (std::vector<TerrainChunk>{{1, 7}, {2, 7}}));
  // The ring spans x = -2 to 1 and z = -1 to 3, partly off the map; tiles there and on water must
  // be dropped.
  const shared::HouseSnapshot at_sea{-1, 0, shared::HouseKind::House, shared::HouseFacing::South, "a", "a"};
  EXPECT_TRUE(paved_tiles(std::span(&at_sea, 1)).empty());
}

}  // namespace
}  // namespace client
