#pragma once
// The character list: rows to select, the slot line, and the actions to enter the world, create, delete,
// change the password and (for administrators) manage accounts. The list changes only by server answers.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "client/app/app_state.hpp"
#include "client/net/net.hpp"
#include "client/app/state.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/ui/interaction.hpp"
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

// "Characters: 2/4", or "Characters: 2 (∞)" for an unlimited account.
std::string character_slot_line(std::size_t count, uint32_t max_characters);
// Rewrites every slot line whose text differs.
void write_slot_lines(const Session& session,
                      engine::Query<engine::UiText, engine::With<CharacterSlotText>>& lines);

void setup_characters(engine::Deferred commands, engine::Resource<NetClient> net,
                      engine::Resource<Session> session);

using CharacterRowPresses =
    engine::Query<const engine::PointerState, const CharacterRow, engine::Changed<engine::PointerState>>;
using CharacterListRoots = engine::Query<engine::Entity, engine::With<CharacterListRoot>>;

void rebuild_character_list(const CharacterListRoots& roots, engine::Query<const engine::Children>& children,
                            const Session& session, engine::Deferred& commands);

void update_characters(MenuPresses presses, CharacterRowPresses rows, CharacterListRoots roots,
                       engine::Query<engine::UiText, engine::With<CharacterSlotText>> slot_lines,
                       engine::Query<const engine::Children> children, engine::Resource<NetClient> net,
                       engine::Resource<Session> session,
                       engine::Resource<engine::StateRequest<AppState>> next_state, engine::Deferred commands,
                       engine::Resource<HudFlags> flags, engine::SystemLocal<uint64_t> built_revision);

}  // namespace client
