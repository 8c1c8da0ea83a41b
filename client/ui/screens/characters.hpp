#pragma once
// The character list: rows to select, the slot line, and the actions to enter the world, create, delete,
// change the password and (for administrators) manage accounts. The list changes only by server answers.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/app/app_fwd.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ui/text.hpp"

namespace client {

inline constexpr std::size_t NO_SELECTION = std::numeric_limits<std::size_t>::max();
inline constexpr uint32_t UNLIMITED_CHARACTERS = std::numeric_limits<uint32_t>::max();

struct CharacterListRoot {};
struct CharacterRow {
  std::size_t index = 0;
};
struct CharacterSlotText {};
struct CharPreviewImage {};
enum class CharactersAction : uint8_t {
  EnterWorld,
  NewCharacter,
  DeleteSelected,
  OpenPasswordChange,
  OpenAccounts,
  Back,
};

struct Session;

// "Characters: 2/4", or "Characters: 2 (∞)" for an unlimited account.
std::string character_slot_line(std::size_t count, uint32_t max_characters);
// Rewrites every slot line whose text differs.
void write_slot_lines(const Session& session,
                      engine::Query<engine::UiText, engine::With<CharacterSlotText>>& lines);

void add_characters_screen(engine::App& app);

}  // namespace client
