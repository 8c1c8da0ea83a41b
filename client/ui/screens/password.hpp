#pragma once
// The password-change dialog, opened over the character list (and shown in the game whenever its flag is
// set). It sends the current and the new password as typed and keeps them nowhere else.

#include <cstdint>

#include "client/app/app_state.hpp"
#include "engine/app/app_fwd.hpp"

namespace client {

struct PwChangeRoot {};
struct PwOldField {};
struct PwNewField {};
enum class PwAction : uint8_t { Submit, Cancel };

// The dialog's systems while `state` is current; leaving the state never leaves the dialog behind.
void add_password_dialog(engine::App& app, AppState state);

}  // namespace client
