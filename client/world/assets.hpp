#pragma once
// The one catalogue of the models, clips and world materials the island and its actors are drawn with.
// Everything is requested once at start-up; systems clone handles out of `WorldAssets` and never load
// these files again.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/anim/clip.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/image/image.hpp"
#include "engine/render/custom_material.hpp"
#include "engine/scene/gltf.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/scene.hpp"
#include "shared/kinds.hpp"

namespace client {

inline constexpr std::size_t HERO_CLIP_COUNT = 8;
inline constexpr std::size_t MOB_KIND_COUNT = 12;
inline constexpr std::size_t MOB_CLIP_COUNT = 3;
inline constexpr std::size_t TERRAIN_KIND_COUNT = 12;

// The four numbers the water shader reads, in the order they are stored.
struct WaterParams {
  glm::vec4 values{0.0f};
};
static_assert(sizeof(WaterParams) == 16);

// The sea surface: its own shader file, drawn blended in the transparent pass.
struct WaterMaterial {
  WaterParams params;
  engine::Handle<engine::Image> texture;

  static std::string_view shader_path() { return "shaders/water.wesl"; }
  void describe(engine::CustomMaterial& out) const;
};

using ClipList = std::array<engine::Handle<engine::AnimationClip>, HERO_CLIP_COUNT>;

struct HeroModel {
  engine::Handle<engine::Scene> scene;
  ClipList clips;  // the shared hero clips, in catalogue order
};

struct WorldAssets {
  engine::Handle<engine::Scene> player_scene;  // loaded and kept; no lookup returns it
  engine::Handle<engine::Scene> body_warrior;
  engine::Handle<engine::Scene> body_rogue;
  engine::Handle<engine::Scene> body_priest;
  engine::Handle<engine::Scene> body_f_warrior;
  engine::Handle<engine::Scene> body_f_rogue;
  engine::Handle<engine::Scene> body_f_priest;
  ClipList hero_clips;
  std::array<engine::Handle<engine::Scene>, MOB_KIND_COUNT> mob_scenes;  // by MobKind
  engine::Handle<engine::Scene> campfire_scene;
  engine::Handle<engine::Scene> house_scene;
  engine::Handle<engine::Scene> chapel_scene;
  engine::Handle<engine::Scene> tavern_scene;
  engine::Handle<engine::StandardMaterial> ghost_valid;
  engine::Handle<engine::StandardMaterial> ghost_invalid;
  engine::Handle<engine::Gltf> tree_model;
  engine::Handle<engine::Gltf> rock_model;
  engine::Handle<engine::Scene> rogue_scene;
  engine::Handle<engine::Scene> priest_scene;
  // By MobKind, then position: the kind's own animations 2, 0 and 1.
  std::array<std::array<engine::Handle<engine::AnimationClip>, MOB_CLIP_COUNT>, MOB_KIND_COUNT> mob_clips;
  std::array<engine::Handle<engine::StandardMaterial>, TERRAIN_KIND_COUNT> terrain_materials;  // by TileKind
  engine::Handle<WaterMaterial> water_material;
  engine::Handle<engine::StandardMaterial> sea_floor_material;

  // The body for a class text and a body text ("f" for the female bodies); exact, case-sensitive.
  HeroModel hero_for(std::string_view class_name, std::string_view body) const;
  engine::Handle<engine::Scene> mob_scene_for(shared::MobKind kind) const;
};

// Every file the catalogue requests, relative to the asset root, each once, in request order.
std::vector<std::string> world_asset_files();

// Start-up: requests everything and inserts `WorldAssets` through the commands.
void init_world_assets(engine::Deferred commands, engine::Resource<engine::AssetServer> server,
                       engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials,
                       engine::Resource<engine::AssetStore<WaterMaterial>> water_materials);

}  // namespace client
