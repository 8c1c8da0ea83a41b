/*
 * Loads the models, clips, textures and materials of the world into one `WorldAssets` resource and
 * picks from it by class, body or mob kind. The name tables come first, and small helpers turn a
 * name into a path, a handle or a material. `init_world_assets` fills the catalogue from the
 * tables by position and inserts it once it is complete, while `world_asset_files` walks the same
 * tables to list the plain paths. The order of the entries therefore matters as much as their
 * names.
 */
#include "client/world/assets.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

namespace client {
namespace {

using engine::Handle;
using engine::StandardMaterial;

// The request lists; `init_world_assets` and `world_asset_files` both read them, so the catalogue and
// the check of the asset folder cannot drift apart.
constexpr std::array<std::string_view, 7> HERO_SCENES{
    "player", "body_warrior", "body_rogue", "body_priest", "body_f_warrior", "body_f_rogue", "body_f_priest"};
constexpr std::string_view HERO_CLIP_FILE = "anims";
// The position is the place in `hero_clips` and the number is the animation's index in the file:
// entry 0 loads "models/anims.glb#Animation9".
constexpr std::array<uint32_t, HERO_CLIP_COUNT> HERO_CLIP_INDICES{9, 3, 7, 2, 4, 5, 6, 8};
// The position is the numeric value of the mob kind, because `mob_scene_for` indexes the loaded
// scenes with it.
constexpr std::array<std::string_view, MOB_KIND_COUNT> MOB_MODELS{
    "skeleton", "goblin",        "orc",      "ghoul",       "troll",      "golem",
    "banshee",  "shadowstalker", "minotaur", "deathknight", "frostgiant", "lich"};
// Applies to each mob's own model file, so position 0 of every kind is that file's animation 2.
constexpr std::array<uint32_t, MOB_CLIP_COUNT> MOB_CLIP_INDICES{2, 0, 1};
constexpr std::array<std::string_view, 4> BUILDING_SCENES{"campfire", "house_small", "chapel", "tavern"};
// Props and NPCs are picked by fixed position when loaded, so swapping two names swaps the models.
constexpr std::array<std::string_view, 2> PROP_MODELS{"tree", "rock"};
constexpr std::array<std::string_view, 2> NPC_SCENES{"rogue", "priest"};
constexpr std::string_view WATER_TEXTURE = "water";
constexpr std::string_view SEA_BED_TEXTURE = "beach";
// Tile kinds 1 to 11; kind 0, the sea bed, is the tinted beach texture.
constexpr std::array<std::string_view, TERRAIN_KIND_COUNT - 1> TERRAIN_TEXTURES{
    "grass", "path", "desert", "beach", "wood", "deadgrass", "darkmoss", "crag", "ash", "snow", "crypt"};
// Compared by name with the terrain list, so it has to be spelled exactly as it is there.
constexpr std::string_view REPEATING_TERRAIN = "wood";

// Gives the bare path without a "#" label, so that it can serve both as a file name and as the
// start of a load request.
std::string model_file(std::string_view name) {
  return fmt::format("models/{}.glb", name);
}
std::string texture_file(std::string_view name) {
  return fmt::format("textures/{}.png", name);
}

Handle<engine::Scene> load_scene(engine::AssetServer& server, std::string_view name) {
  return server.load<engine::Scene>(model_file(name) + "#Scene0");
}
Handle<engine::AnimationClip> load_clip(engine::AssetServer& server, std::string_view name, uint32_t index) {
  return server.load<engine::AnimationClip>(fmt::format("{}#Animation{}", model_file(name), index));
}
Handle<engine::Image> load_texture(engine::AssetServer& server, std::string_view name, bool repeat) {
  if (!repeat) return server.load<engine::Image>(texture_file(name));
  return server.load<engine::Image>(texture_file(name),
                                    engine::ImageLoadSettings{engine::repeat_sampler(), true});
}

// The renderer's default material with the catalogue's one common change.
StandardMaterial rough_material() {
  StandardMaterial material;
  material.perceptual_roughness = 1.0f;
  return material;
}
StandardMaterial coloured(glm::vec4 srgb, engine::AlphaMode alpha_mode = engine::AlphaMode::Opaque) {
  StandardMaterial material = rough_material();
  // The colours in the catalogue are written as sRGB, while the material holds linear values.
  material.base_color = engine::linear_from_srgb(srgb);
  material.alpha_mode = alpha_mode;
  return material;
}

Handle<StandardMaterial> tex(engine::AssetServer& server, engine::AssetStore<StandardMaterial>& materials,
                             std::string_view name, bool repeat) {
  StandardMaterial material = rough_material();
  material.base_color_texture = load_texture(server, name, repeat);
  return materials.add(std::move(material));
}

}  // namespace

void WaterMaterial::describe(engine::CustomMaterial& out) const {
  out.uniforms.push_back({"u_water_params", params.values});
  out.textures.push_back({"u_water_texture", texture});
  out.alpha_mode = engine::AlphaMode::Blend;
  out.casts_shadows = false;
}

// Only "f" selects the female bodies, and a class other than "Rogue" or "Priest" keeps the
// warrior: "Mage" with "f" gives `body_f_warrior`. All heroes share one set of clips.
HeroModel WorldAssets::hero_for(std::string_view class_name, std::string_view body) const {
  const bool female = body == "f";
  Handle<engine::Scene> scene = female ? body_f_warrior : body_warrior;
  if (class_name == "Rogue") scene = female ? body_f_rogue : body_rogue;
  if (class_name == "Priest") scene = female ? body_f_priest : body_priest;
  return HeroModel{scene, hero_clips};
}

Handle<engine::Scene> WorldAssets::mob_scene_for(shared::MobKind kind) const {
  const auto index = static_cast<std::size_t>(kind);
  // A kind beyond the table gets the first scene, the skeleton, instead of reading past the end.
  return index < mob_scenes.size() ? mob_scenes[index] : mob_scenes[0];
}

std::vector<std::string> world_asset_files() {
  std::vector<std::string> files;
  const auto add = [&files](std::string path) {
    // Paths are kept once, in the order first added. "beach" comes up twice, as the sea bed and as
    // tile kind 4.
    if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(std::move(path));
  };
  add(texture_file(WATER_TEXTURE));
  add(texture_file(SEA_BED_TEXTURE));
  for (const auto name : HERO_SCENES)
    add(model_file(name));
  add(model_file(HERO_CLIP_FILE));
  for (const auto name : MOB_MODELS)
    add(model_file(name));
  for (const auto name : BUILDING_SCENES)
    add(model_file(name));
  for (const auto name : PROP_MODELS)
    add(model_file(name));
  for (const auto name : NPC_SCENES)
    add(model_file(name));
  for (const auto name : TERRAIN_TEXTURES)
    add(texture_file(name));
  return files;
}

void init_world_assets(engine::Deferred commands, engine::Resource<engine::AssetServer> server,
                       engine::Resource<engine::AssetStore<StandardMaterial>> materials,
                       engine::Resource<engine::AssetStore<WaterMaterial>> water_materials) {
  WorldAssets assets;
  const auto water_texture = load_texture(*server, WATER_TEXTURE, true);
  const auto sea_bed_texture = load_texture(*server, SEA_BED_TEXTURE, false);
  // The texture is multiplied by this colour, which sets the sea bed apart from the plain beach
  // tiles using the same image.
  StandardMaterial sea_bed = coloured({0.55f, 0.62f, 0.55f, 1.0f});
  sea_bed.base_color_texture = sea_bed_texture;
  assets.terrain_materials[0] = materials->add(std::move(sea_bed));
  assets.water_material = water_materials->add(WaterMaterial{{{0.55f, 0.8f, 1.0f, 0.42f}}, water_texture});
  assets.sea_floor_material = materials->add(coloured({0.16f, 0.32f, 0.42f, 1.0f}));

  // These pointers must follow the order of `HERO_SCENES`. The array takes its size from that
  // list, so a name added there without a pointer here leaves a null one that the loop would
  // dereference.
  std::array<Handle<engine::Scene>*, HERO_SCENES.size()> hero_slots{
      &assets.player_scene,   &assets.body_warrior, &assets.body_rogue,   &assets.body_priest,
      &assets.body_f_warrior, &assets.body_f_rogue, &assets.body_f_priest};
  for (std::size_t i = 0; i < HERO_SCENES.size(); ++i)
    *hero_slots[i] = load_scene(*server, HERO_SCENES[i]);
  for (std::size_t i = 0; i < HERO_CLIP_COUNT; ++i) {
    assets.hero_clips[i] = load_clip(*server, HERO_CLIP_FILE, HERO_CLIP_INDICES[i]);
  }
  for (std::size_t kind = 0; kind < MOB_KIND_COUNT; ++kind)
    assets.mob_scenes[kind] = load_scene(*server, MOB_MODELS[kind]);

  // The same pairing by position holds here, with `BUILDING_SCENES`.
  std::array<Handle<engine::Scene>*, BUILDING_SCENES.size()> building_slots{
      &assets.campfire_scene, &assets.house_scene, &assets.chapel_scene, &assets.tavern_scene};
  for (std::size_t i = 0; i < BUILDING_SCENES.size(); ++i)
    *building_slots[i] = load_scene(*server, BUILDING_SCENES[i]);

  // Both ghosts need the blend mode for their opacity of 0.35 to show; the default of `coloured`
  // is opaque.
  assets.ghost_valid = materials->add(coloured({0.2f, 0.9f, 0.3f, 0.35f}, engine::AlphaMode::Blend));
  assets.ghost_invalid = materials->add(coloured({0.95f, 0.2f, 0.15f, 0.35f}, engine::AlphaMode::Blend));
  // Trees and rocks are requested as whole glTF documents, not as a single scene like the other
  // models.
  assets.tree_model = server->load<engine::Gltf>(model_file(PROP_MODELS[0]));
  assets.rock_model = server->load<engine::Gltf>(model_file(PROP_MODELS[1]));
  assets.rogue_scene = load_scene(*server, NPC_SCENES[0]);
  assets.priest_scene = load_scene(*server, NPC_SCENES[1]);

  for (std::size_t kind = 0; kind < MOB_KIND_COUNT; ++kind) {
    for (std::size_t position = 0; position < MOB_CLIP_COUNT; ++position) {
      // Mob clips come from each mob's own model, whereas the heroes take theirs from one shared
      // file.
      assets.mob_clips[kind][position] = load_clip(*server, MOB_MODELS[kind], MOB_CLIP_INDICES[position]);
    }
  }
  // Starts at 1 because entry 0 already holds the sea bed. The names are shifted by one, so kind 5
  // reads entry 4, "wood", which is also the one loaded with the repeating sampler.
  for (std::size_t kind = 1; kind < TERRAIN_KIND_COUNT; ++kind) {
    const auto name = TERRAIN_TEXTURES[kind - 1];
    assets.terrain_materials[kind] = tex(*server, *materials, name, name == REPEATING_TERRAIN);
  }
  // Inserted last and by move, so `assets` must not be used after this.
  commands.insert_resource(std::move(assets));
}

}  // namespace client
