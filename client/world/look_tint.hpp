#pragma once
// A figure's look made visible: its hair, brows and beard join its worn set, its skin and hair materials
// take the look's colours, and its bound hair parts the hair colour. Each step happens once per figure (per
// part), recorded by a marker, and waits for what it needs by simply trying again in the next frame.

#include <string_view>

#include "client/world/weapon.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/removed.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/scene/material.hpp"
#include "shared/records.hpp"

namespace client {

// Material roles by the name the model file gives them; case-sensitive prefixes.
inline constexpr std::string_view SKIN_MATERIAL_PREFIX = "MI_Superhero";
inline constexpr std::string_view HAIR_MATERIAL_PREFIX = "MI_Hair";
// Parts below this model folder are hair, brows and beards, coloured with the hair colour.
inline constexpr std::string_view HAIR_PART_PREFIX = "hair/";

// The base colour multiplied per channel in sRGB, alpha kept.
engine::StandardMaterial tinted(const engine::StandardMaterial& material, const shared::Colour& colour);

using MaterialQuery = engine::Query<const engine::MaterialRef<engine::StandardMaterial>>;
using MaterialStore = engine::Resource<engine::AssetStore<engine::StandardMaterial>>;

void look_cosmetics_system(engine::Deferred commands,
                           engine::Query<engine::Entity, const Look, const GearAttach,
                                         engine::Optional<WearSet>, engine::Without<LookCosmeticsApplied>>
                               holders);

void look_tint_system(engine::Deferred commands, MaterialStore materials,
                      engine::Query<const engine::Children> children, MaterialQuery meshes,
                      engine::Query<engine::Entity, const Look, engine::Without<LookTintApplied>> holders,
                      engine::Query<engine::Entity, const WornOutfit> bound,
                      engine::Query<engine::Entity, const SkinnedPart> waiting);

// Whether the last run tinted any part: the marks it gave are only there once its commands are applied.
// Until then, or until a part comes, moves or loses its mark, no part is left to tint.
struct PartTintState {
  bool tinted = true;
};

void look_part_tint_system(engine::Deferred commands, MaterialStore materials,
                           engine::Query<const engine::Children> children, MaterialQuery meshes,
                           engine::Query<const Look> looks,
                           engine::Query<engine::Entity, const WornOutfit, const engine::Parent,
                                         engine::Without<LookPartTintApplied>>
                               parts,
                           engine::Query<engine::Changed<WornOutfit>> changed_outfits,
                           engine::Query<engine::Changed<engine::Parent>> changed_parents,
                           engine::Removed<LookPartTintApplied> unmarked,
                           engine::SystemLocal<PartTintState> state);

}  // namespace client
