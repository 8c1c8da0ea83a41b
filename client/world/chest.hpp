#pragma once
// The shared trade chest: a small wooden chest with brass bands and a lock, eleven coloured boxes, each
// inside a slightly larger black shell that shows as an outline.

#include <array>

#include <glm/vec3.hpp>

#include "engine/app/system_param.hpp"
#include "engine/assets/store.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"

namespace client {

struct ChestPiece {
  glm::vec3 centre;  // relative to the chest's root, on the ground
  glm::vec3 size;    // full extents
  glm::vec3 colour;  // sRGB
};

inline constexpr float CHEST_OUTLINE_SCALE = 1.07f;

// Feet, body, lid seam, lid, lid top, bands and lock, in spawning order.
extern const std::array<ChestPiece, 11> CHEST_PIECES;

// Spawns a piece and its outline shell as two children of `root`.
void part(engine::Deferred& commands, engine::Entity root, engine::AssetStore<engine::Mesh>& meshes,
          engine::AssetStore<engine::StandardMaterial>& materials,
          engine::Handle<engine::StandardMaterial> outline, glm::vec3 centre, glm::vec3 size,
          glm::vec3 colour);

// On entering the game: the chest at the centre of its tile, keyed as the trade chest.
void spawn_chest(engine::Deferred commands, engine::Resource<engine::AssetStore<engine::Mesh>> meshes,
                 engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials);

}  // namespace client
