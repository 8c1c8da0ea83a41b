#pragma once
// Which of a screen's buttons were pressed, and the red notice line that mirrors `Session::notice` on every
// screen.

#include <vector>

#include "client/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/text.hpp"

namespace client {

struct NoticeText {};

// The buttons of one screen's action type whose pointer state changed this frame.
template <class Action>
using MenuPresses =
    engine::Query<const engine::PointerState, const Action, engine::Changed<engine::PointerState>>;

// The actions of the buttons that went down this frame, in query order. A held button yields nothing more.
template <class Action>
std::vector<Action> actions(const MenuPresses<Action>& presses) {
  std::vector<Action> pressed;
  for (const auto& [pointer, action] : presses) {
    if (pointer == engine::PointerState::Pressed) pressed.push_back(action);
  }
  return pressed;
}

void spawn_notice(engine::Deferred& commands, engine::Entity parent);
void update_notice(engine::Resource<const Session> session,
                   engine::Query<engine::UiText, engine::With<NoticeText>> notices);

}  // namespace client
