#pragma once
// The login screen: account name (optionally remembered in the options file), masked password, login or
// account creation when the server allows it. It only sends requests; the dispatcher applies the answers.

#include <cstdint>

#include "engine/app/app_fwd.hpp"

namespace client {

struct AccountField {};
struct PasswordField {};
struct RememberDot {};
struct CreateAccountButton {};
enum class LoginAction : uint8_t { SubmitLogin, SubmitCreateAccount, ToggleRemember, Back };

void add_login_screen(engine::App& app);

}  // namespace client
