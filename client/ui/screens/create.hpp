#pragma once
// Character creation: a name, a class (locked unless the server unlocks it), body, hair, brows and beard from
// fixed rows, skin and hair colours from swatches. The choices live in `Session`, so they survive a new
// visit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/app/app_fwd.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/entity.hpp"
#include "shared/records.hpp"

namespace client {

struct CharNameField {};
struct ClassButton {
  std::string class_name;
};
struct ClassHintText {};
struct LookButton {
  uint8_t row = 0;  // 0 body, 1 hair, 2 brows, 3 beard
  std::size_t option = 0;
};
struct TintButton {
  shared::Colour colour{1.0f, 1.0f, 1.0f};
  uint8_t row = 0;  // 0 skin, anything else hair colour
};
struct CreatePreviewImage {};
enum class CreateAction : uint8_t { SubmitCreateCharacter, Back };

struct LookOption {
  std::string_view caption;
  std::string_view value;  // empty: the part is absent
};

inline constexpr uint8_t LOOK_BODY = 0;
inline constexpr uint8_t LOOK_HAIR = 1;
inline constexpr uint8_t LOOK_BROWS = 2;
inline constexpr uint8_t LOOK_BEARD = 3;

inline constexpr std::array<LookOption, 2> BODY_OPTIONS{{{"Male", "m"}, {"Female", "f"}}};
inline constexpr std::array<LookOption, 6> HAIR_OPTIONS{{{"Bald", ""},
                                                         {"Long", "hair_long"},
                                                         {"Buns", "hair_buns"},
                                                         {"Buzzed", "hair_buzzed"},
                                                         {"Buzzed F", "hair_buzzed_f"},
                                                         {"Parted", "hair_simple_parted"}}};
inline constexpr std::array<LookOption, 3> BROWS_OPTIONS{
    {{"None", ""}, {"Regular", "brows_regular"}, {"Female", "brows_female"}}};
inline constexpr std::array<LookOption, 2> BEARD_OPTIONS{{{"None", ""}, {"Beard", "beard"}}};

inline constexpr std::array<shared::Colour, 5> SKIN_SWATCHES{{{1.0f, 1.0f, 1.0f},
                                                              {1.12f, 1.06f, 0.98f},
                                                              {0.85f, 0.7f, 0.55f},
                                                              {0.6f, 0.47f, 0.35f},
                                                              {0.42f, 0.33f, 0.26f}}};
inline constexpr std::array<shared::Colour, 7> HAIR_SWATCHES{{{1.0f, 1.0f, 1.0f},
                                                              {0.22f, 0.2f, 0.18f},
                                                              {0.5f, 0.34f, 0.2f},
                                                              {1.05f, 0.85f, 0.45f},
                                                              {0.8f, 0.32f, 0.18f},
                                                              {1.15f, 1.15f, 1.2f},
                                                              {0.35f, 0.5f, 0.95f}}};

inline constexpr std::array<std::string_view, 3> CLASS_NAMES{"Warrior", "Rogue", "Priest"};

// The building that unlocks a class, or none for a class that is never locked.
std::optional<std::string_view> unlocking_building(std::string_view class_name);
bool class_locked(std::string_view class_name, std::span<const std::string> unlocked_classes);

void look_row(engine::Deferred& commands, engine::Entity parent, std::string_view label, uint8_t row,
              const LookOption* options, std::size_t count);
void tint_row(engine::Deferred& commands, engine::Entity parent, std::string_view label, uint8_t row,
              const shared::Colour* colours, std::size_t count);

void add_create_screen(engine::App& app);

}  // namespace client
