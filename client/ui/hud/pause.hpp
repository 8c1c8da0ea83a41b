#pragma once
// The pause menu that Escape opens over the game: back to the game, to the character list, to the settings,
// out to the title screen or out of the program.

#include <cstdint>

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "engine/app/exit_request.hpp"
#include "engine/app/state.hpp"
#include "engine/app/system_param.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ui/interaction.hpp"

namespace client {

struct PauseRoot {};
enum class PauseAction : uint8_t { Resume = 0, Characters = 1, LogOut = 2, Settings = 3, QuitGame = 4 };

// The menu stands exactly while `HudFlags::pause` is set, from the frame after it changes. Its veil keeps
// every click on it from the world.
void ensure_pause_menu(engine::Deferred commands, engine::Resource<const HudFlags> flags,
                       engine::Query<engine::Entity, engine::With<PauseRoot>> roots);

void pause_menu_system(
    engine::Query<const engine::PointerState, const PauseAction, engine::Changed<engine::PointerState>>
        buttons,
    engine::Resource<HudFlags> flags, engine::Resource<NetClient> net, engine::Resource<Session> session,
    engine::Resource<engine::StateRequest<AppState>> next_state,
    engine::Resource<SettingsReturn> settings_return, engine::Resource<engine::ExitRequest> exit);

}  // namespace client
