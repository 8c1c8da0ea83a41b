#pragma once
// Starts a developer run straight into the world: one connection at start-up, then the menu states walked
// through without input (account, login, character) with the credentials of the developer switches. Server
// answers reach these systems only through `Session` and the state changes the dispatcher makes.

#include <string_view>

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/dev/dev.hpp"
#include "client/net/net.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/resource.hpp"

namespace client {

// What a character gets that the automatic login has to create without a name to go by.
inline constexpr std::string_view AUTO_CHARACTER_NAME = "Prof";
inline constexpr std::string_view AUTO_CHARACTER_CLASS = "Warrior";

// Start-up: opens the connection to `AutoLogin::addr` once, when credentials are given and no connection
// stands or is being made.
void auto_connect(engine::Resource<const AutoLogin> auto_login, engine::Resource<NetClient> net);

// Every frame: moves on from Intro and Join Server, creates the account and logs in, then selects the wanted
// character or creates it. Each request goes out at most once per run.
void auto_login_system(engine::Resource<AutoLogin> auto_login, engine::Resource<NetClient> net,
                       engine::Resource<Session> session,
                       engine::Resource<const engine::CurrentState<AppState>> state,
                       engine::Resource<engine::StateRequest<AppState>> next_state);

}  // namespace client
