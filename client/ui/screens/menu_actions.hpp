#pragma once
// Which menu button was pressed, and the red notice line that mirrors `Session::notice` on every screen.

#include <cstdint>
#include <vector>

#include "client/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/text.hpp"

namespace client {

enum class MenuAction : uint8_t {
  OpenJoinServer,
  OpenInfo,
  OpenSettings,
  QuitGame,
  Connect,
  LocalServer,
  PublicServer,
  Back,
  SubmitLogin,
  SubmitCreateAccount,
  EnterWorld,
  NewCharacter,
  DeleteSelected,
  SubmitCreateCharacter,
  OpenAccounts,
  AdminCreate,
  OpenPasswordChange,
  ToggleFullscreen,
  ToggleVsync,
  FrameLimitDown,
  FrameLimitUp,
  ToggleRemember,
};

struct NoticeText {};

// The buttons whose pointer state changed this frame; each screen's update system takes its own.
using MenuPresses =
    engine::Query<const engine::PointerState, const MenuAction, engine::Changed<engine::PointerState>>;

// The actions of the buttons that went down this frame, in query order. A held button yields nothing more.
std::vector<MenuAction> actions(const MenuPresses& presses);

void spawn_notice(engine::Deferred& commands, engine::Entity parent);
void update_notice(engine::Resource<const Session> session,
                   engine::Query<engine::UiText, engine::With<NoticeText>> notices);

}  // namespace client
