#pragma once
// The generators of the placeholder asset folder, one per family of files.

#include <filesystem>
#include <optional>

#include "tools/assetgen/output.hpp"

namespace assetgen {

void generate_heroes(Output& out);        // hero bodies and the shared hero clips
void generate_wearables(Output& out);     // outfit parts and hair, skinned on the hero rig
void generate_mobs(Output& out);          // the twelve mob kinds
void generate_world_models(Output& out);  // campfire, buildings, prop models, suggested models
void generate_ybot(Output& out);          // the animation test rig
void generate_items(Output& out);         // held and worn models of the item catalogue
void generate_textures(Output& out);      // terrain, water, sky box
void generate_icons(Output& out);         // item icons and HUD images

struct Sources {
  std::optional<std::filesystem::path> font;
  std::optional<std::filesystem::path> shaders;  // folder of .wesl files; may be absent
};

// Everything, then the manifest. False when any file could not be written.
bool generate_all(Output& out, const Sources& sources);

}  // namespace assetgen
