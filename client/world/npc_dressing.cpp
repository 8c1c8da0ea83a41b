/*
 * Looks up a fixed appearance by NPC id in a constant table and turns the row into a look and a
 * list of model paths. row_for scans the rows and falls back to the last one, so npc_dressing has
 * a row to work from whatever the id. The gender and outfit words in the paths come from the same
 * row as the look, which keeps body and clothes matched.
 */
#include "client/world/npc_dressing.hpp"

#include <fmt/format.h>

#include <array>

namespace client {
namespace {

enum class Outfit { Peasant, Ranger };

// The views refer to string literals, so they stay valid for the whole run; npc_dressing copies
// them into strings for the caller.
struct DressingRow {
  std::string_view id;
  std::string_view body;
  Outfit outfit;
  bool head;  // rangers only
  std::string_view hair;
  std::string_view brows;
  std::string_view beard;  // empty for none
  // A channel may go above 1, as the 1.05 in two of the rows does.
  shared::Colour skin;
  shared::Colour hair_color;
};

constexpr std::string_view REGULAR = "brows_regular";
constexpr std::string_view FEMALE = "brows_female";
constexpr Outfit PEASANT = Outfit::Peasant;
constexpr Outfit RANGER = Outfit::Ranger;
constexpr shared::Colour WHITE{1.0f, 1.0f, 1.0f};

// The last row dresses every id the others do not name.
// clang-format off
constexpr std::array<DressingRow, 12> DRESSINGS{{
    {"quessel",        "m", PEASANT, false, "hair_simple_parted", REGULAR, "beard", {1.0, 0.85, 0.7},   {0.35, 0.22, 0.12}},
    {"brakenholt",     "m", PEASANT, false, "hair_buzzed",        REGULAR, "beard", {0.85, 0.65, 0.5},  {0.45, 0.3, 0.15}},
    {"vendor_cloth",   "f", PEASANT, false, "hair_buns",          FEMALE,  "",      WHITE,              {0.5, 0.25, 0.1}},
    {"vendor_chain",   "m", RANGER,  true,  "hair_long",          REGULAR, "beard", WHITE,              {0.55, 0.55, 0.55}},
    {"vendor_plate",   "m", RANGER,  true,  "hair_simple_parted", REGULAR, "beard", {0.7, 0.55, 0.45},  {0.2, 0.14, 0.1}},
    {"vendor_cloak",   "f", PEASANT, false, "hair_long",          FEMALE,  "",      WHITE,              {0.3, 0.2, 0.12}},
    {"vendor_splint",  "f", RANGER,  true,  "hair_long",          FEMALE,  "",      {0.95, 0.8, 0.65},  {0.75, 0.5, 0.22}},
    {"vendor_shield",  "m", RANGER,  true,  "hair_buzzed",        REGULAR, "",      {1.05, 0.92, 0.78}, {0.5, 0.35, 0.2}},
    {"vendor_leather", "m", RANGER,  true,  "hair_buzzed",        REGULAR, "beard", {0.8, 0.62, 0.48},  {0.25, 0.18, 0.12}},
    {"vendor_studded", "f", RANGER,  true,  "hair_buzzed_f",      FEMALE,  "",      {1.05, 0.9, 0.72},  {0.12, 0.12, 0.12}},
    {"vendor_weapons", "m", RANGER,  true,  "hair_buzzed",        REGULAR, "beard", {0.85, 0.68, 0.55}, {0.28, 0.18, 0.1}},
    {"",               "m", PEASANT, false, "hair_simple_parted", REGULAR, "",      WHITE,              WHITE},
}};
// clang-format on

const DressingRow& row_for(std::string_view id) {
  // Stops one short of the end: the last row is the fallback and is not compared.
  for (std::size_t i = 0; i + 1 < DRESSINGS.size(); ++i) {
    if (DRESSINGS[i].id == id) return DRESSINGS[i];
  }
  return DRESSINGS.back();
}

}  // namespace

NpcDressing npc_dressing(std::string_view npc_id) {
  const DressingRow& row = row_for(npc_id);
  // Any body other than "f" counts as male here.
  const std::string_view gender = row.body == "f" ? "female" : "male";
  const std::string_view outfit = row.outfit == Outfit::Ranger ? "ranger" : "peasant";

  NpcDressing out;
  out.look = {
      std::string(row.body), std::string(row.hair), std::string(row.brows), std::string(row.beard), row.skin,
      row.hair_color};
  // For vendor_cloth this gives outfits/female_peasant_body, then the same with arms, legs and
  // feet.
  for (const std::string_view part : {"body", "arms", "legs", "feet"})
    out.parts.push_back(fmt::format("outfits/{}_{}_{}", gender, outfit, part));
  // A ranger with head set ends up with six parts, a peasant with four; head is not read for
  // peasants.
  if (row.outfit == Outfit::Ranger) {
    out.parts.push_back(fmt::format("outfits/{}_{}_acc", gender, outfit));
    if (row.head) out.parts.push_back(fmt::format("outfits/{}_{}_head", gender, outfit));
  }
  return out;
}

}  // namespace client
