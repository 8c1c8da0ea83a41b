/*
 * Builds the trade chest as one root entity with plain cuboids as its children. Each row of the
 * piece table becomes two children through part: the coloured cuboid and a larger black shell
 * around it that serves as its outline. The root alone holds the identity and the world position,
 * so the pieces are placed relative to it.
 */
#include "client/world/chest.hpp"

#include "client/world/entities.hpp"
#include "client/world/targets.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "shared/map.hpp"

namespace client {
namespace {

// The piece colours are sRGB; part converts them to linear for the material.
constexpr glm::vec3 DARK_WOOD{0.3f, 0.18f, 0.07f};
constexpr glm::vec3 WOOD{0.44f, 0.28f, 0.12f};
constexpr glm::vec3 SEAM{0.16f, 0.1f, 0.05f};
constexpr glm::vec3 BRASS{0.85f, 0.62f, 0.16f};
constexpr float PIECE_ROUGHNESS = 0.9f;

// Only the inside of each shell is drawn, so it shows as a rim around its piece.
engine::StandardMaterial outline_material() {
  engine::StandardMaterial material;
  material.base_color = {0.0f, 0.0f, 0.0f, 1.0f};
  material.unlit = true;
  material.cull_mode = engine::CullMode::Front;
  return material;
}

}  // namespace

// Each row is centre, full edge lengths and colour, with y = 0 at the ground: the feet, centred at
// 0.05 and 0.1 high, reach exactly down to it. Pieces overlap on purpose of visibility: the seam
// and the brass bands are slightly deeper than the 0.5 body, so they stand out from its faces. The
// last row, the clasp, starts at the body's face at z = 0.25 and marks the front.
const std::array<ChestPiece, 11> CHEST_PIECES{{
    {{-0.3f, 0.05f, -0.19f}, {0.1f, 0.1f, 0.1f}, DARK_WOOD},
    {{0.3f, 0.05f, -0.19f}, {0.1f, 0.1f, 0.1f}, DARK_WOOD},
    {{-0.3f, 0.05f, 0.19f}, {0.1f, 0.1f, 0.1f}, DARK_WOOD},
    {{0.3f, 0.05f, 0.19f}, {0.1f, 0.1f, 0.1f}, DARK_WOOD},
    {{0.0f, 0.32f, 0.0f}, {0.8f, 0.42f, 0.5f}, WOOD},
    {{0.0f, 0.53f, 0.0f}, {0.82f, 0.05f, 0.52f}, SEAM},
    {{0.0f, 0.62f, 0.0f}, {0.84f, 0.14f, 0.54f}, DARK_WOOD},
    {{0.0f, 0.72f, 0.0f}, {0.6f, 0.1f, 0.4f}, DARK_WOOD},
    {{-0.26f, 0.42f, 0.0f}, {0.07f, 0.62f, 0.54f}, BRASS},
    {{0.26f, 0.42f, 0.0f}, {0.07f, 0.62f, 0.54f}, BRASS},
    {{0.0f, 0.5f, 0.28f}, {0.12f, 0.16f, 0.06f}, BRASS},
}};

// Adds one piece and its shell at the same centre, so the rim shows on all sides. Scaling
// multiplies each edge, which makes the rim wider along a piece's longer edges. The piece gets a
// material of its own for its colour, while the shell uses the handle passed in.
void part(engine::Deferred& commands, engine::Entity root, engine::AssetStore<engine::Mesh>& meshes,
          engine::AssetStore<engine::StandardMaterial>& materials,
          engine::Handle<engine::StandardMaterial> outline, glm::vec3 centre, glm::vec3 size,
          glm::vec3 colour) {
  engine::StandardMaterial piece;
  piece.base_color = engine::linear_from_srgb(glm::vec4(colour, 1.0f));
  piece.perceptual_roughness = PIECE_ROUGHNESS;
  commands.spawn_child(root, engine::MeshRef{meshes.add(engine::cuboid_mesh(size))},
                       engine::MaterialRef<engine::StandardMaterial>{materials.add(std::move(piece))},
                       engine::from_translation(centre));
  commands.spawn_child(root, engine::MeshRef{meshes.add(engine::cuboid_mesh(size * CHEST_OUTLINE_SCALE))},
                       engine::MaterialRef<engine::StandardMaterial>{outline},
                       engine::from_translation(centre));
}

void spawn_chest(engine::Deferred commands, engine::Resource<engine::AssetStore<engine::Mesh>> meshes,
                 engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials) {
  // The half steps from the tile's corner to its centre, and the tile's y becomes world z. The
  // ground is sampled at that same point, so the feet rest on it.
  const float x = static_cast<float>(shared::TRADE_CHEST_TILE.x) + 0.5f;
  const float z = static_cast<float>(shared::TRADE_CHEST_TILE.y) + 0.5f;
  const glm::vec3 at{x, shared::ground_height(x, z), z};
  // Added once, ahead of the loop, so that all eleven shells share one material.
  const auto outline = materials->add(outline_material());
  // No YawTarget: the snapshot sync and the easing leave the chest where it was spawned.
  const engine::Entity root = commands.spawn(EntityId{EntityId::TradeChest{}}, RenderTarget{at}, GameEntity{},
                                             engine::Visibility::Inherited, engine::from_translation(at));
  for (const ChestPiece& piece : CHEST_PIECES) {
    part(commands, root, *meshes, *materials, outline, piece.centre, piece.size, piece.colour);
  }
}

}  // namespace client
