/*
 * Turns the baked map's tile kinds and vertex heights into meshes and queues the entities that
 * draw them. spawn_terrain walks the chunk grid through spawn_chunk, which asks build_chunk_mesh
 * for one tile kind at a time, then adds the water and the sea floor. The builders collect
 * vertices in a MeshLists, whose position, normal and texture lists must grow in step because
 * indices count from the current number of positions. Vertices are in world coordinates, so the
 * spawned entities keep a default transform and neighbouring chunks meet without an offset.
 */
#include "client/world/terrain.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "client/world/entities.hpp"
#include "engine/render/light.hpp"
#include "engine/scene/aabb.hpp"
#include "engine/transform/transform.hpp"

namespace client {
namespace {

using shared::TileKind;

constexpr float THIRD = 1.0f / 3.0f;
constexpr float TWO_THIRDS = 2.0f / 3.0f;
constexpr float RAIL_HEIGHT = 0.52f;
constexpr float RAIL_THICKNESS = 0.1f;
constexpr float RAIL_HALF_WIDTH = 0.035f;
constexpr float POST_HALF_WIDTH = 0.04f;
// Slightly above the water surface, which is drawn at height 0, so ground lying exactly at 0 still
// counts as wet.
constexpr float WATER_LINE = 0.02f;
constexpr float WATER_UV_SCALE = 1.0f / 7.0f;
// Tiles of sea beyond the map on all four sides, shared by the water and the sea floor so that
// both start at -12. The water loop steps by 2 from there, so an odd margin would shift its blocks
// against the even tiles.
constexpr int32_t SEA_MARGIN = 12;
constexpr float SEA_FLOOR_HEIGHT = -0.85f;

struct MeshLists {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> indices;

  // Expects four corners in the order (0,0), (1,0), (1,1), (0,1) in x and z. Seen from above that
  // order runs clockwise, so the indices reverse it to make both triangles face up. They share the
  // diagonal from the first to the third corner, which tile_normal relies on too.
  void quad_indices(uint32_t o) {
    for (const uint32_t i : {o, o + 2, o + 1, o, o + 3, o + 2})
      indices.push_back(i);
  }
  engine::Mesh into_mesh() && {
    engine::Mesh mesh;
    mesh.positions = std::move(positions);
    mesh.normals = std::move(normals);
    mesh.uv0 = std::move(uvs);
    mesh.indices = std::move(indices);
    return mesh;
  }
};

// The chunk loops stay inside the map, where the baked arrays answer without bounds checks.
struct MapView {
  const shared::BakedMap& map = shared::baked();

  TileKind tile(int32_t x, int32_t z) const {
    return map.tiles[static_cast<std::size_t>(z) * shared::MAP_WIDTH + x];
  }
  // Vertices have their own row stride, as a tile's far corners are read at x + 1 and z + 1.
  float vertex(int32_t x, int32_t z) const {
    return map.vertex_heights[static_cast<std::size_t>(z) * shared::VERTEX_ROW + x];
  }
};

}  // namespace

glm::vec3 tile_normal(float h00, float h10, float h11, float h01) {
  // The two triangle normals already added up: each contributes 1 to y. With h10 = h11 = 1 and the
  // others 0 this gives (-2, 2, 0), leaning towards the low side.
  const glm::vec3 n{h00 + h01 - h10 - h11, 2.0f, h00 + h10 - h01 - h11};
  const float inverse = 1.0f / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // Negating the whole test also catches NaN, which fails both comparisons. A sum that overflows
  // to infinity gives an inverse of 0 and ends here as well.
  if (!(std::isfinite(inverse) && inverse > 0.0f)) return {0.0f, 1.0f, 0.0f};
  return n * inverse;
}

namespace {

// Posts at a third and two thirds of the edge and a rail along its top, on a side facing open water.
void push_railing(MeshLists& lists, glm::vec2 a, glm::vec2 b, float ha, float hb) {
  // The rail is level and measured from the higher end, while each post starts just below the
  // ground interpolated at its own place. With ha = 0 and hb = 0.3 the top is 0.82 and the posts
  // start at 0.06 and 0.16.
  const float top = std::max(ha, hb) + RAIL_HEIGHT;
  for (const float t : {THIRD, TWO_THIRDS}) {
    const glm::vec2 p = a + (b - a) * t;
    const float height = ha + (hb - ha) * t;
    push_cuboid(lists.positions, lists.normals, lists.uvs, lists.indices,
                {p.x - POST_HALF_WIDTH, height - POST_HALF_WIDTH, p.y - POST_HALF_WIDTH},
                {p.x + POST_HALF_WIDTH, top, p.y + POST_HALF_WIDTH});
  }
  glm::vec3 min{std::min(a.x, b.x), top - RAIL_THICKNESS, std::min(a.y, b.y)};
  glm::vec3 max{std::max(a.x, b.x), top, std::max(a.y, b.y)};
  // The edge follows one axis, so the box has no thickness across it until it is widened here.
  // Exact comparison works because the end points come from whole tile numbers.
  if (a.x == b.x) {
    min.x -= RAIL_HALF_WIDTH;
    max.x += RAIL_HALF_WIDTH;
  }
  if (a.y == b.y) {
    min.z -= RAIL_HALF_WIDTH;
    max.z += RAIL_HALF_WIDTH;
  }
  push_cuboid(lists.positions, lists.normals, lists.uvs, lists.indices, min, max);
}

void push_railings(MeshLists& lists, const MapView& map, int32_t x, int32_t z) {
  struct Side {
    int32_t nx, nz;          // neighbour offset
    int32_t ax, az, bx, bz;  // edge end points, offsets from the tile corner
  };
  // The second entry, for example, looks at the +x neighbour and puts its railing from (x + 1, z)
  // to (x + 1, z + 1).
  constexpr std::array<Side, 4> sides{{
      {0, -1, 0, 0, 1, 0},
      {1, 0, 1, 0, 1, 1},
      {0, 1, 0, 1, 1, 1},
      {-1, 0, 0, 0, 0, 1},
  }};
  for (const Side& side : sides) {
    // The neighbour may lie off the map, where MapView::tile would index a wrong element, so this
    // goes through the shared query.
    if (shared::tile_kind(x + side.nx, z + side.nz) != TileKind::Water) continue;
    const int32_t ax = x + side.ax, az = z + side.az, bx = x + side.bx, bz = z + side.bz;
    push_railing(lists, {static_cast<float>(ax), static_cast<float>(az)},
                 {static_cast<float>(bx), static_cast<float>(bz)}, map.vertex(ax, az), map.vertex(bx, bz));
  }
}

void spawn_mesh_entity(engine::Deferred& commands, engine::AssetStore<engine::Mesh>& meshes,
                       engine::Mesh mesh, auto&& material, auto&&... extra) {
  // Must be computed before the mesh is moved into the store. A mesh without bounds gets a default
  // box.
  const engine::Aabb bounds = engine::compute_aabb(mesh).value_or(engine::Aabb{});
  commands.spawn(GameEntity{}, engine::MeshRef{meshes.add(std::move(mesh))},
                 std::forward<decltype(material)>(material), engine::Transform{}, bounds,
                 std::forward<decltype(extra)>(extra)...);
}

}  // namespace

void push_cuboid(std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals,
                 std::vector<glm::vec2>& uvs, std::vector<uint32_t>& indices, glm::vec3 min, glm::vec3 max) {
  const float mx = min.x, my = min.y, mz = min.z;
  const float Mx = max.x, My = max.y, Mz = max.z;
  struct Face {
    glm::vec3 normal;
    std::array<glm::vec3, 4> corners;
    int first_axis, second_axis;
  };
  // Corners are listed counter-clockwise from outside. The two axis numbers choose which
  // coordinates become the texture's u and v: x and z on top and bottom, x and y on the z sides, z
  // and y on the x sides.
  const std::array<Face, 6> faces{{
      {{0, 1, 0}, {{{mx, My, Mz}, {Mx, My, Mz}, {Mx, My, mz}, {mx, My, mz}}}, 0, 2},
      {{0, -1, 0}, {{{mx, my, mz}, {Mx, my, mz}, {Mx, my, Mz}, {mx, my, Mz}}}, 0, 2},
      {{0, 0, 1}, {{{mx, my, Mz}, {Mx, my, Mz}, {Mx, My, Mz}, {mx, My, Mz}}}, 0, 1},
      {{0, 0, -1}, {{{Mx, my, mz}, {mx, my, mz}, {mx, My, mz}, {Mx, My, mz}}}, 0, 1},
      {{1, 0, 0}, {{{Mx, my, Mz}, {Mx, my, mz}, {Mx, My, mz}, {Mx, My, Mz}}}, 2, 1},
      {{-1, 0, 0}, {{{mx, my, mz}, {mx, my, Mz}, {mx, My, Mz}, {mx, My, mz}}}, 2, 1},
  }};
  for (const Face& face : faces) {
    // Read per face, so a box can be appended to lists that already hold tiles or other boxes.
    // Faces share no vertices because their normals differ, which makes 24 vertices and 36 indices
    // per box.
    const auto b = static_cast<uint32_t>(positions.size());
    for (const glm::vec3& corner : face.corners) {
      positions.push_back(corner);
      normals.push_back(face.normal);
      uvs.emplace_back(corner[face.first_axis] * THIRD, corner[face.second_axis] * THIRD);
    }
    for (const uint32_t i : {b, b + 1, b + 2, b, b + 2, b + 3})
      indices.push_back(i);
  }
}

std::optional<engine::Mesh> build_chunk_mesh(int32_t cx, int32_t cz, TileKind kind,
                                             const PavedLookup& paved) {
  constexpr std::array<glm::vec2, 4> corners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  // This check is what allows the unchecked map reads below.
  if (cx < 0 || cx >= CHUNK_COLUMNS || cz < 0 || cz >= CHUNK_ROWS) return std::nullopt;
  const MapView map;
  MeshLists lists;
  const bool any_paved = !paved.empty();
  // A paved tile counts as Path and drops out of its own kind's mesh, so the two never overlap.
  // The flag spares a hash look-up per tile when nothing is paved.
  const auto effective_kind = [&](int32_t x, int32_t z) {
    return any_paved && paved.contains({x, z}) ? TileKind::Path : map.tile(x, z);
  };
  // Sizing the lists first saves their regrowth, which otherwise dominates the meshing.
  std::size_t tiles = 0;
  for (int32_t z = cz * CHUNK_TILES; z < cz * CHUNK_TILES + CHUNK_TILES; ++z) {
    for (int32_t x = cx * CHUNK_TILES; x < cx * CHUNK_TILES + CHUNK_TILES; ++x)
      tiles += effective_kind(x, z) == kind;
  }
  if (tiles == 0) return std::nullopt;
  // Covers the tile quads alone; railings on Wood tiles grow the lists beyond it.
  const std::size_t vertices = tiles * 4;
  lists.positions.reserve(vertices);
  lists.normals.reserve(vertices);
  lists.uvs.reserve(vertices);
  lists.indices.reserve(tiles * 6);
  for (int32_t z = cz * CHUNK_TILES; z < cz * CHUNK_TILES + CHUNK_TILES; ++z) {
    for (int32_t x = cx * CHUNK_TILES; x < cx * CHUNK_TILES + CHUNK_TILES; ++x) {
      if (effective_kind(x, z) != kind) continue;
      // Adjacent tiles read the same heights along their common edge, so the ground has no cracks
      // although each tile has its own four vertices.
      const float h00 = map.vertex(x, z), h10 = map.vertex(x + 1, z);
      const float h11 = map.vertex(x + 1, z + 1), h01 = map.vertex(x, z + 1);
      const auto fx = static_cast<float>(x), fz = static_cast<float>(z);
      const std::array<glm::vec3, 4> positions{
          {{fx, h00, fz}, {fx + 1, h10, fz}, {fx + 1, h11, fz + 1}, {fx, h01, fz + 1}}};
      const glm::vec3 normal = tile_normal(h00, h10, h11, h01);
      const auto o = static_cast<uint32_t>(lists.positions.size());
      if (kind == TileKind::Wood) {
        // Planks run along the bridge and repeat every three tiles.
        const bool along_z =
            shared::tile_kind(x, z - 1) == TileKind::Wood || shared::tile_kind(x, z + 1) == TileKind::Wood;
        // World coordinates keep the planks continuous across tiles and chunks. A Wood neighbour
        // in z decides the direction; without one the planks run along x.
        for (const glm::vec3& p : positions) {
          lists.uvs.push_back(along_z ? glm::vec2{p.z / 3.0f, p.x / 3.0f}
                                      : glm::vec2{p.x / 3.0f, p.z / 3.0f});
        }
      } else {
        // A fixed quarter-turn pattern hides the texture's repetition.
        const uint32_t r = static_cast<uint32_t>((3 * z) ^ x) & 3u;
        for (uint32_t k = 0; k < 4; ++k)
          lists.uvs.push_back(corners[(r + k) & 3u]);
      }
      for (const glm::vec3& p : positions) {
        lists.positions.push_back(p);
        lists.normals.push_back(normal);
      }
      lists.quad_indices(o);
      // Comes after the tile's vertices are complete, since the railings append to the same lists
      // and would otherwise shift the positions that the quad's indices from o refer to.
      if (kind == TileKind::Wood) push_railings(lists, map, x, z);
    }
  }
  if (lists.indices.empty()) return std::nullopt;
  return std::move(lists).into_mesh();
}

engine::Mesh build_water_mesh() {
  MeshLists lists;
  // Most blocks are sea; sizing for all of them is cheaper than regrowing the lists.
  constexpr std::size_t blocks =
      std::size_t{(shared::MAP_WIDTH + 2 * SEA_MARGIN) / 2} * ((shared::MAP_HEIGHT + 2 * SEA_MARGIN) / 2);
  lists.positions.reserve(blocks * 4);
  lists.normals.reserve(blocks * 4);
  lists.uvs.reserve(blocks * 4);
  lists.indices.reserve(blocks * 6);
  for (int32_t z = -SEA_MARGIN; z < shared::MAP_HEIGHT + SEA_MARGIN; z += 2) {
    for (int32_t x = -SEA_MARGIN; x < shared::MAP_WIDTH + SEA_MARGIN; x += 2) {
      bool wet = false;
      // Tests all nine vertices of the block, including its middle and edge midpoints, and stops
      // at the first wet one. The shared query is used because the margin lies outside the baked
      // arrays.
      for (int32_t j = 0; j <= 2 && !wet; ++j) {
        for (int32_t i = 0; i <= 2 && !wet; ++i)
          wet = shared::vertex_height(x + i, z + j) < WATER_LINE;
      }
      if (!wet) continue;
      const auto o = static_cast<uint32_t>(lists.positions.size());
      const auto fx = static_cast<float>(x), fz = static_cast<float>(z);
      for (const glm::vec2 p :
           {glm::vec2{fx, fz}, glm::vec2{fx + 2, fz}, glm::vec2{fx + 2, fz + 2}, glm::vec2{fx, fz + 2}}) {
        lists.positions.emplace_back(p.x, 0.0f, p.y);
        lists.normals.emplace_back(0.0f, 1.0f, 0.0f);
        lists.uvs.push_back(p * WATER_UV_SCALE);
      }
      lists.quad_indices(o);
    }
  }
  return std::move(lists).into_mesh();
}

engine::Mesh build_sea_floor_mesh() {
  const auto lo = static_cast<float>(-SEA_MARGIN);
  const auto hx = static_cast<float>(shared::MAP_WIDTH + SEA_MARGIN);
  const auto hz = static_cast<float>(shared::MAP_HEIGHT + SEA_MARGIN);
  MeshLists lists;
  lists.positions = {{lo, SEA_FLOOR_HEIGHT, lo},
                     {hx, SEA_FLOOR_HEIGHT, lo},
                     {hx, SEA_FLOOR_HEIGHT, hz},
                     {lo, SEA_FLOOR_HEIGHT, hz}};
  lists.normals.assign(4, {0.0f, 1.0f, 0.0f});
  // A constant coordinate makes the whole plane sample one point of a texture.
  lists.uvs.assign(4, {0.0f, 0.0f});
  lists.quad_indices(0);
  return std::move(lists).into_mesh();
}

// Adds entities without removing earlier ones, so a caller that meshes a chunk again has to
// despawn those carrying its TerrainChunk value first.
void spawn_chunk(engine::Deferred& commands, engine::AssetStore<engine::Mesh>& meshes,
                 const WorldAssets& assets, int32_t cx, int32_t cz, const PavedLookup& paved) {
  for (std::size_t k = 0; k < TERRAIN_KIND_COUNT; ++k) {
    // The loop number serves both as the tile kind and as the index into the terrain materials, so
    // the two orders must match.
    auto mesh = build_chunk_mesh(cx, cz, static_cast<TileKind>(k), paved);
    if (!mesh) continue;
    spawn_mesh_entity(commands, meshes, std::move(*mesh),
                      engine::MaterialRef<engine::StandardMaterial>{assets.terrain_materials[k]},
                      TerrainChunk{cx, cz});
  }
}

void spawn_terrain(engine::Deferred& commands, engine::AssetStore<engine::Mesh>& meshes,
                   const WorldAssets& assets) {
  const PavedLookup no_paving;
  for (int32_t cz = 0; cz < CHUNK_ROWS; ++cz) {
    for (int32_t cx = 0; cx < CHUNK_COLUMNS; ++cx)
      spawn_chunk(commands, meshes, assets, cx, cz, no_paving);
  }
  // Water and sea floor carry no TerrainChunk, so they are not part of any chunk's set of meshes.
  spawn_mesh_entity(commands, meshes, build_water_mesh(),
                    engine::MaterialRef<WaterMaterial>{assets.water_material}, WaterSurface{},
                    engine::NotShadowCaster{}, engine::NotShadowReceiver{});
  spawn_mesh_entity(commands, meshes, build_sea_floor_mesh(),
                    engine::MaterialRef<engine::StandardMaterial>{assets.sea_floor_material});
}

}  // namespace client
