/*
 * Checks how trees and rocks are merged into one mesh per region and material, first through the
 * plain functions and then through the merge_props system in a small app. A region bake walks the
 * tiles of its region, places the model of each prop and appends its triangles to the parts of
 * that material. The system does this for the whole map once and later only for regions whose
 * depleted or housed tiles changed. The models used here have a single triangle, so three vertices
 * stand for one prop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "client/world/entities.hpp"
#include "client/world/props.hpp"
#include "engine/app/app.hpp"
#include "shared/map.hpp"

namespace client {
namespace {

// A prop model of two nodes: a root without mesh lifted by 1, and a child with one triangle.
struct PropModels {
  // The handles inside tree and rock refer to these two stores, so the models are of use only
  // together with them.
  engine::AssetStore<engine::Mesh> meshes;
  engine::AssetStore<engine::StandardMaterial> materials;
  engine::Gltf tree;
  engine::Gltf rock;

  PropModels() {
    engine::Mesh triangle;
    triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    triangle.normals.assign(3, {0, 1, 0});
    triangle.uv0 = {{0, 0}, {1, 0}, {0, 1}};
    // Wound so that the face points up: (0,0,1) x (1,0,0) = (0,1,0), which matches the normals
    // above.
    triangle.indices = std::vector<uint16_t>{0, 2, 1};
    const auto mesh = meshes.add(triangle);
    engine::StandardMaterial bark;
    bark.name = "bark";
    engine::StandardMaterial stone;
    stone.name = "stone";
    // Tree and rock share the mesh and differ in material, the key by which a bake keeps its parts
    // apart.
    tree = model(mesh, materials.add(bark));
    rock = model(mesh, materials.add(stone));
  }
  // All links are indices: the root's child 1 is the second node, the child's mesh 0 is the only
  // mesh, and its primitive's material 0 is the one passed in.
  static engine::Gltf model(engine::Handle<engine::Mesh> mesh,
                            engine::Handle<engine::StandardMaterial> material) {
    engine::Gltf gltf;
    engine::GltfNode child;
    child.mesh = 0;
    engine::GltfNode root;
    root.transform.translation = {0, 1, 0};
    root.children = {1};
    gltf.nodes = {root, child};
    gltf.meshes = {engine::GltfMesh{"m", {engine::GltfPrimitive{mesh, 0}}}};
    gltf.materials = {material};
    return gltf;
  }
};

// Counts the props of one region independently of the bake. The upper bounds are cut at the map
// edge, so a region that starts beyond it yields 0.
std::size_t props_in(int32_t rx, int32_t rz) {
  std::size_t count = 0;
  for (int32_t z = rz * REGION_TILES; z < std::min((rz + 1) * REGION_TILES, shared::MAP_HEIGHT); ++z)
    for (int32_t x = rx * REGION_TILES; x < std::min((rx + 1) * REGION_TILES, shared::MAP_WIDTH); ++x)
      count += shared::prop_at(x, z).has_value() ? 1 : 0;
  return count;
}

// Searches row by row with z outermost, and returns nullopt when the map has no prop of that kind.
std::optional<shared::TileCoord> first_prop(shared::PropKind kind) {
  for (int32_t z = 0; z < shared::MAP_HEIGHT; ++z)
    for (int32_t x = 0; x < shared::MAP_WIDTH; ++x)
      if (shared::prop_at(x, z) == kind) return shared::TileCoord{x, z};
  return std::nullopt;
}

TEST(PropMerge, MeshPartsFillMissingAttributesAndOffsetIndices) {
  MeshParts parts;
  engine::Mesh bare;
  bare.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // This mesh has positions only, so push has to supply up normals, zero uvs and the running
  // indices 0, 1, 2.
  parts.push(bare, glm::mat4(1.0f));
  // Three vertices are already present, so the second copy's indices start at 3.
  parts.push(bare, glm::translate(glm::mat4(1.0f), {5, 0, 0}));
  ASSERT_EQ(parts.positions.size(), 6u);
  EXPECT_EQ(parts.positions[3], glm::vec3(5, 0, 0));
  EXPECT_EQ(parts.normals[4], glm::vec3(0, 1, 0));
  EXPECT_EQ(parts.uvs[5], glm::vec2(0, 0));
  EXPECT_EQ(parts.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));

  engine::Mesh lit = bare;
  lit.normals.assign(3, {1, 0, 0});
  lit.indices = std::vector<uint32_t>{2, 1, 0};
  MeshParts scaled;
  // A scale of 0 on x gives a matrix without an inverse and flattens a normal that points along x.
  scaled.push(lit, glm::scale(glm::mat4(1.0f), {0, 1, 1}));  // degenerate: normals fall back to up
  EXPECT_EQ(scaled.normals[0], glm::vec3(0, 1, 0));
  // A quarter turn about y takes the normal from +x to -z. The first index becomes 2 + 3 = 5, as
  // three vertices came before.
  scaled.push(lit, glm::rotate(glm::mat4(1.0f), 1.5707964f, glm::vec3(0, 1, 0)));
  EXPECT_NEAR(scaled.normals[3].z, -1.0f, 1e-6f);
  EXPECT_EQ(scaled.indices[3], 5u);
}

TEST(PropMerge, PlacementTurnsByTheTilePattern) {
  // Column 0 of the matrix is where the model's x axis ends up, which shows the turn; column 3,
  // read below, is the position.
  const auto x_axis = [](int32_t x, int32_t z) { return glm::vec3(prop_placement(x, z)[0]); };
  EXPECT_NEAR(x_axis(1, 0).z, -1.0f, 1e-6f);  // a quarter turn
  EXPECT_NEAR(x_axis(0, 1).z, 1.0f, 1e-6f);   // three quarters
  EXPECT_NEAR(x_axis(3, 1).x, 1.0f, 1e-6f);   // none
  const glm::vec3 at(prop_placement(10, 20)[3]);
  EXPECT_EQ(at, glm::vec3(10.5f, shared::ground_height(10.5f, 20.5f), 20.5f));
}

TEST(PropMerge, RegionsRoundDownAndEdgeRegionsHoldNoTiles) {
  // A region is 32 tiles wide. Division rounds down, not towards zero: 319 / 32 gives 9, while -1
  // gives -1 and -33 gives -2.
  EXPECT_EQ(region_of({319, 575}), (MergedProps{9, 17}));
  EXPECT_EQ(region_of({-1, 0}), (MergedProps{-1, 0}));
  EXPECT_EQ(region_of({-33, -32}), (MergedProps{-2, -1}));
  PropModels models;
  RegionMap out;
  // True means that nothing was missing, not that something was baked: regions without tiles
  // succeed and leave the map empty.
  EXPECT_TRUE(bake_region(LAST_REGION_COLUMN, 0, models.tree, models.rock, models.meshes, {}, {}, out));
  EXPECT_TRUE(bake_region(-1, 3, models.tree, models.rock, models.meshes, {}, {}, out));
  EXPECT_TRUE(out.empty());
}

TEST(PropMerge, RegionBakeWalksNodesAndSkipsDepletedAndHousedTiles) {
  PropModels models;
  const auto tree = first_prop(shared::PropKind::Tree);
  ASSERT_TRUE(tree.has_value());
  const MergedProps region = region_of(*tree);
  const std::size_t count = props_in(region.rx, region.rz);
  RegionMap out;
  ASSERT_TRUE(bake_region(region.rx, region.rz, models.tree, models.rock, models.meshes, {}, {}, out));
  std::size_t vertices = 0;
  // Trees and rocks land under different materials, so the sum runs over all parts before it is
  // compared with three vertices per prop.
  for (const auto& [key, parts] : out)
    vertices += parts.positions.size();
  EXPECT_EQ(vertices, count * 3);
  // The child sits 1 above the ground at the tile centre, passed down by its mesh-less root.
  const auto& bark = out.at(models.tree.materials[0]);
  // The triangle's first corner is the child's origin. It lies on the axis of the turn, so the
  // tile's rotation does not move it and only the lift of 1 remains.
  const glm::vec3 first = glm::vec3(prop_placement(tree->x, tree->y) * glm::vec4(0, 1, 0, 1));
  bool found = false;
  for (const glm::vec3& p : bark.positions)
    found = found || glm::length(p - first) < 1e-5f;
  EXPECT_TRUE(found);

  // The same tile is left out first as depleted and then as covered by a house. Either way exactly
  // one prop, three vertices, must disappear.
  RegionMap fewer;
  bake_region(region.rx, region.rz, models.tree, models.rock, models.meshes, TileSet{*tree}, {}, fewer);
  RegionMap housed;
  bake_region(region.rx, region.rz, models.tree, models.rock, models.meshes, {}, TileSet{*tree}, housed);
  std::size_t fewer_vertices = 0, housed_vertices = 0;
  for (const auto& [key, parts] : fewer)
    fewer_vertices += parts.positions.size();
  for (const auto& [key, parts] : housed)
    housed_vertices += parts.positions.size();
  EXPECT_EQ(fewer_vertices, vertices - 3);
  EXPECT_EQ(housed_vertices, vertices - 3);
}

// With handles that find no mesh, the single region reports false and the full bake returns
// nothing, so a partial result cannot pass for a complete one.
TEST(PropMerge, MissingMeshMakesTheBakeIncomplete) {
  PropModels models;
  engine::AssetStore<engine::Mesh> empty;
  const auto tree = first_prop(shared::PropKind::Tree);
  ASSERT_TRUE(tree.has_value());
  RegionMap out;
  const MergedProps region = region_of(*tree);
  EXPECT_FALSE(bake_region(region.rx, region.rz, models.tree, models.rock, empty, {}, {}, out));
  EXPECT_FALSE(bake_all_regions(models.tree, models.rock, empty, {}, {}).has_value());
}

// merge_props in a bare app with the stores it needs.
struct PropApp {
  engine::App app;
  PropModels models;

  // The models go into the Gltf store before the mesh and material stores are moved into the app.
  // Their handles stay good because the stores move as a whole; afterwards the ones in models are
  // moved-from and must not be used.
  PropApp() {
    app.init_resource<engine::AssetStore<engine::Gltf>>();
    auto& gltfs = *app.world().resource_mut<engine::AssetStore<engine::Gltf>>();
    WorldAssets assets;
    assets.tree_model = gltfs.add(models.tree);
    assets.rock_model = gltfs.add(models.rock);
    app.insert_resource(std::move(assets));
    app.insert_resource(std::move(models.meshes));
    app.insert_resource(std::move(models.materials));
    app.init_resource<PropBake>();
    app.init_resource<DepletedNodes>();
    app.init_resource<WorldState>();
    app.add_systems(engine::Update, engine::system<&merge_props>());
  }
  // Ordered by index and then generation, so an entity that reuses a freed index still counts as a
  // new one. The comparisons before and after a bake rely on that.
  std::map<engine::Entity, MergedProps, bool (*)(engine::Entity, engine::Entity)> merged() {
    std::map<engine::Entity, MergedProps, bool (*)(engine::Entity, engine::Entity)> out(
        [](engine::Entity a, engine::Entity b) {
          return std::tie(a.index, a.generation) < std::tie(b.index, b.generation);
        });
    for (auto [entity, region] : app.world().query<engine::Entity, const MergedProps>())
      out.emplace(entity, region);
    return out;
  }
};

TEST(PropMerge, DepletionRebakesOnlyItsRegionAndTheFullBakeRunsOnce) {
  PropApp props;
  props.app.update();
  const auto before = props.merged();
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(props.app.world().resource<PropBake>()->baked);
  props.app.update();
  EXPECT_EQ(props.merged(), before);  // nothing changed: nothing re-baked

  // A tree that does not stand alone in its region, so that the region is rebuilt with the others.
  std::optional<shared::TileCoord> tree;
  for (int32_t z = 0; z < shared::MAP_HEIGHT && !tree; ++z)
    for (int32_t x = 0; x < shared::MAP_WIDTH && !tree; ++x)
      if (shared::prop_at(x, z) == shared::PropKind::Tree && props_in(x / REGION_TILES, z / REGION_TILES) > 1)
        tree = shared::TileCoord{x, z};
  ASSERT_TRUE(tree.has_value());
  const MergedProps region = region_of(*tree);
  props.app.world().resource_mut<DepletedNodes>()->tiles.insert(*tree);
  props.app.update();
  const auto after = props.merged();
  // Entities of the changed region must be gone and those of the other regions must be the very
  // same ones, not equal replacements.
  for (const auto& [entity, at] : before) {
    EXPECT_EQ(after.contains(entity), !(at == region)) << at.rx << "," << at.rz;
  }
  std::size_t rebuilt = 0;
  for (const auto& [entity, at] : after)
    rebuilt += before.contains(entity) ? 0 : 1;
  EXPECT_GE(rebuilt, 1u);
  // The bake remembers the depleted tiles it has taken into account; later changes are measured
  // against this set.
  EXPECT_EQ(props.app.world().resource<PropBake>()->depleted, TileSet{*tree});

  // Cleared by the teardown, the flag alone brings the full bake back.
  props.app.world().resource_mut<PropBake>()->baked = false;
  // The merged entities are removed by hand here, so the count below holds only what the new bake
  // spawns.
  for (const auto& [entity, at] : after)
    props.app.world().despawn(entity);
  props.app.update();
  EXPECT_EQ(props.merged().size(), before.size());
}

TEST(PropMerge, HouseOverTwoRegionsRebakesBoth) {
  PropApp props;
  props.app.update();
  const auto before = props.merged();
  // A house at x 31..32 with its ring spans region columns 0 and 1.
  shared::HouseSnapshot house{31, 40, shared::HouseKind::House, shared::HouseFacing::South, "a", "a"};
  props.app.world().resource_mut<WorldState>()->snapshot.houses.push_back(house);
  // Copied before the next update, so it does not know the house yet and the difference yields the
  // regions to rebuild. Row z 40 lies in region row 40 / 32 = 1.
  PropBake bake = *props.app.world().resource<PropBake>();
  const auto regions =
      affected_regions(bake, {}, house_covered_tiles(props.app.world().resource<WorldState>()->snapshot));
  EXPECT_EQ(regions, (std::vector<MergedProps>{{0, 1}, {1, 1}}));
  props.app.update();
  EXPECT_EQ(props.app.world().resource<PropBake>()->houses.size(), 20u);
}

}  // namespace
}  // namespace client
