/*
 * Three systems apply a figure's look, each leaving a marker so that a finished holder or part
 * drops out of its query. The first turns style names into model paths in the holder's WearSet.
 * The second walks the holder's subtree and recolours meshes by the prefix of their material name;
 * the third recolours everything below a bound hair part, using the Look on its parent. The last
 * two tell hair parts by the same path prefix, one to leave them out and the other to pick them,
 * so a hair mesh is multiplied by a colour once.
 */
#include "client/world/look_tint.hpp"

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "client/world/grips.hpp"
#include "engine/log/debug_format.hpp"
#include "engine/log/event.hpp"
#include "shared/rules.hpp"

namespace client {
namespace {

constexpr std::string_view LOG_TARGET = "client::world";

// Exact: a NaN is no white.
bool white(const shared::Colour& colour) {
  return colour[0] == 1.0f && colour[1] == 1.0f && colour[2] == 1.0f;
}

// The mesh gets a copy of its material, so that whoever else draws with the old one keeps its colour.
void recolour(engine::Deferred& commands, MaterialStore& materials, engine::Entity mesh,
              const engine::StandardMaterial& material, const shared::Colour& colour) {
  // The tinted copy is finished before add runs, so `material`, which may point into this same
  // store, is not read after the store changes.
  const auto copy = materials.write().add(tinted(material, colour));
  commands.insert(mesh, engine::MaterialRef<engine::StandardMaterial>{copy});
}

// Null when the entity has no material reference. Callers fetch the pointer anew for each entity,
// since recolouring one mesh adds to the store the pointer comes from.
const engine::StandardMaterial* material_of(const MaterialStore& materials, const MaterialQuery& meshes,
                                            engine::Entity e) {
  const auto ref = meshes.get(e);
  return ref ? materials.read().get(std::get<0>(*ref).handle) : nullptr;
}

// Hair parts are coloured by the part tint alone, whether they are bound yet or still waiting, so that
// the body tint never colours them a second time.
std::unordered_set<engine::Entity> hair_parts(
    const engine::Query<engine::Entity, const WornOutfit>& bound,
    const engine::Query<engine::Entity, const SkinnedPart>& waiting) {
  std::unordered_set<engine::Entity> out;
  for (auto [e, part] : bound)
    if (part.path.starts_with(HAIR_PART_PREFIX)) out.insert(e);
  for (auto [e, part] : waiting)
    if (part.path.starts_with(HAIR_PART_PREFIX)) out.insert(e);
  return out;
}

}  // namespace

engine::StandardMaterial tinted(const engine::StandardMaterial& material, const shared::Colour& colour) {
  engine::StandardMaterial copy = material;
  // The stored colour is linear, so it is converted before the product and back after it. A base
  // of 1.0 times 0.5 becomes sRGB 0.5, about 0.214 linear; multiplying the linear value instead
  // would give 0.5 linear, which shows much lighter.
  glm::vec4 srgb = engine::srgb_from_linear(copy.base_color);
  srgb.r *= colour[0];
  srgb.g *= colour[1];
  srgb.b *= colour[2];
  copy.base_color = engine::linear_from_srgb(srgb);
  return copy;
}

void look_cosmetics_system(engine::Deferred commands,
                           engine::Query<engine::Entity, const Look, const GearAttach,
                                         engine::Optional<WearSet>, engine::Without<LookCosmeticsApplied>>
                               holders) {
  for (auto [holder, look, gear, set] : holders) {
    // No marker is set here, so the holder comes round again next frame.
    if (!gear.ready) continue;
    // Names from the server may be anything; only the known styles become model paths.
    shared::CharLook clean = look.look;
    shared::sanitize_look(clean);
    std::vector<std::string> paths;
    for (const shared::Text* name : {&clean.hair, &clean.brows, &clean.beard}) {
      // An empty name means no such part and adds no path. The prefix put in front here is what
      // the tint systems later recognise these parts by.
      if (!name->empty()) paths.push_back(fmt::format("{}{}", HAIR_PART_PREFIX, name->view()));
    }
    if (!paths.empty()) {
      if (set) {
        // Appended, so that the paths already listed stay in the set.
        auto& listed = set.write().paths;
        listed.insert(listed.end(), paths.begin(), paths.end());
      } else {
        commands.insert(holder, WearSet{std::move(paths)});
      }
    }
    // Set even when no path was added, so a look without hair, brows and beard is not examined
    // again.
    commands.insert(holder, LookCosmeticsApplied{});
  }
}

void look_tint_system(engine::Deferred commands, MaterialStore materials,
                      engine::Query<const engine::Children> children, MaterialQuery meshes,
                      engine::Query<engine::Entity, const Look, engine::Without<LookTintApplied>> holders,
                      engine::Query<engine::Entity, const WornOutfit> bound,
                      engine::Query<engine::Entity, const SkinnedPart> waiting) {
  // Built at most once per run and shared by all holders, and only when one of them has a colour
  // to apply. It lists the hair parts of every figure, which does no harm: a walk only meets those
  // below its own holder.
  std::unordered_set<engine::Entity> skipped;
  bool skipped_known = false;
  for (auto [holder, look] : holders) {
    const shared::CharLook& colours = look.look;
    // Multiplying by white changes nothing, so the holder is done without waiting for its scene.
    if (white(colours.skin) && white(colours.hair_color)) {
      commands.insert(holder, LookTintApplied{});
      continue;
    }
    if (!skipped_known) {
      skipped = hair_parts(bound, waiting);
      skipped_known = true;
    }
    const std::vector<engine::Entity> below = collect_descendants(holder, children, true, skipped);
    // Nothing hangs below the holder yet, or only hair parts do; it stays unmarked and is tried
    // again.
    if (below.empty()) continue;
    bool named = false;
    std::size_t recoloured = 0;
    for (const engine::Entity e : below) {
      const engine::StandardMaterial* material = material_of(materials, meshes, e);
      if (!material || material->name.empty()) continue;
      // Any named material counts as a sign that the body is there, even one with neither prefix.
      // A body with nothing to recolour is therefore still marked instead of being walked every
      // frame.
      named = true;
      const shared::Colour* colour = nullptr;
      if (material->name.starts_with(SKIN_MATERIAL_PREFIX)) {
        colour = &colours.skin;
      } else if (material->name.starts_with(HAIR_MATERIAL_PREFIX)) {
        colour = &colours.hair_color;
      }
      if (!colour || white(*colour)) continue;
      recolour(commands, materials, e, *material, *colour);
      ++recoloured;
    }
    // Nothing named yet: the body's scene has not arrived.
    if (!named) continue;
    if (recoloured > 0)
      engine::log::infof(LOG_TARGET, "look_tint: rig {} recolored {} meshes", holder, recoloured);
    commands.insert(holder, LookTintApplied{});
  }
}

void look_part_tint_system(engine::Deferred commands, MaterialStore materials,
                           engine::Query<const engine::Children> children, MaterialQuery meshes,
                           engine::Query<const Look> looks,
                           engine::Query<engine::Entity, const WornOutfit, const engine::Parent,
                                         engine::Without<LookPartTintApplied>>
                               parts,
                           engine::Query<engine::Changed<WornOutfit>> changed_outfits,
                           engine::Query<engine::Changed<engine::Parent>> changed_parents,
                           engine::Removed<LookPartTintApplied> unmarked,
                           engine::SystemLocal<PartTintState> state) {
  // A part arriving in one frame sets `tinted`; the next run finds it marked and clears the flag,
  // and the run after that returns here. The flag starts true, so the first run always looks
  // through the parts.
  if (!state->tinted && changed_outfits.empty() && changed_parents.empty() && unmarked.empty()) return;
  state->tinted = false;
  for (auto [part, outfit, parent] : parts) {
    state->tinted = true;
    // Marked before the tests below, so parts that are not hair, or whose parent has no Look, also
    // leave the query.
    commands.insert(part, LookPartTintApplied{});
    if (!outfit.path.starts_with(HAIR_PART_PREFIX)) continue;
    const auto look = looks.get(parent.entity);
    if (!look) continue;
    const shared::Colour& colour = std::get<0>(*look).look.hair_color;
    if (white(colour)) continue;
    // Material names play no role here, unlike in the body's pass: all meshes below the part take
    // the hair colour. The part entity itself is not in the walk.
    for (const engine::Entity e : collect_descendants(part, children, false, {})) {
      if (const engine::StandardMaterial* material = material_of(materials, meshes, e))
        recolour(commands, materials, e, *material, colour);
    }
  }
}

}  // namespace client
