#pragma once
// The HUD's four per-frame registrations. Each is a set of its own whose systems run only in the game; every
// HUD module adds its systems to one of them, and a system that must come before or after another says so
// where it is added.

#include <utility>

#include "client/app/app_state.hpp"
#include "engine/app/app.hpp"
#include "engine/app/schedule_label.hpp"
#include "engine/app/state.hpp"
#include "engine/app/system.hpp"

namespace client {

// Windows, chat, plates, slots and the other per-frame HUD systems.
struct HudSystemsA {};
// Dialogs, keyboard capture, the Admin button's visibility and the house panel.
struct HudSystemsB {};
// The administrator and tuning windows, and the paperdoll.
struct HudSystemsC {};
// The hover and press tint.
struct HudSystemsD {};

template <class Set>
void add_hud_systems(engine::App& app, engine::SystemGroup systems) {
  app.add_systems(engine::Update, std::move(systems).in_set<Set>().run_if(engine::in_state(AppState::Game)));
}

}  // namespace client
