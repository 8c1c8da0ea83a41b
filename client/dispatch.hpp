#pragma once
// The only place where the server's messages reach the client's state: once per frame, after the network
// poll, every decoded message is applied in arrival order to the state resources, the chat, the HUD's
// window flags, the text focus, the effect events and the application state.

#include <cstddef>
#include <string>
#include <string_view>

#include "client/app_state.hpp"
#include "client/effects.hpp"
#include "client/net.hpp"
#include "client/state.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/text_focus.hpp"
#include "engine/app/state.hpp"
#include "engine/app/system_param.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/resource.hpp"

namespace client {

inline constexpr std::string_view PROTOCOL_VERSION = "0.19.0";
inline constexpr std::size_t CHAT_CAP = 100;
inline constexpr std::string_view SERVER_SENDER = "[SERVER]";

// The three container answers, taken together.
struct ContainerPushes {
  engine::Resource<VendorShop> shop;
  engine::Resource<CorpseLootState> corpse_loot;
  engine::Resource<HouseChestState> house_chest;
};

// Everything one dispatch step writes, as plain references, so that the step runs without an App.
struct DispatchTargets {
  NetClient& net;
  Session& session;
  WorldState& world;
  PlayerData& player;
  ChatLog& chat;
  ChatExtras& extras;
  engine::Emit<FxEvent>& fx;
  GatherProgress& gather;
  DepletedNodes& depleted;
  engine::StateRequest<AppState>& next_state;
  AppState current_state;
  TextFocus& focus;
  HudFlags& hud;
  AdminAccounts& admin_accounts;
  VendorShop& shop;
  CorpseLootState& corpse_loot;
  HouseChestState& house_chest;
};

// One frame's step: a pending network error first (and then nothing else), else the whole inbox.
void dispatch_step(DispatchTargets& targets);

void dispatch_net(engine::Resource<NetClient> net, engine::Resource<Session> session,
                  engine::Resource<WorldState> world, engine::Resource<PlayerData> player,
                  engine::Resource<ChatLog> chat, engine::Resource<ChatExtras> extras, engine::Emit<FxEvent> fx,
                  engine::Resource<GatherProgress> gather, engine::Resource<DepletedNodes> depleted,
                  engine::Resource<engine::StateRequest<AppState>> next_state,
                  engine::Resource<const engine::CurrentState<AppState>> current_state,
                  engine::Resource<TextFocus> focus, engine::Resource<HudFlags> hud,
                  engine::Resource<AdminAccounts> admin_accounts, ContainerPushes containers);

// The system set of `dispatch_net`.
struct DispatchSet {};

// Appends one "[SERVER]" line stamped with the wall clock: a copy to the extras, then the line to the log;
// both stay bounded to their newest CHAT_CAP lines.
void push_private(ChatLog& chat, ChatExtras& extras, std::string text);

}  // namespace client

template <>
struct engine::SystemParam<client::ContainerPushes> {
  struct State {
    SystemParam<Resource<client::VendorShop>>::State shop;
    SystemParam<Resource<client::CorpseLootState>>::State corpse_loot;
    SystemParam<Resource<client::HouseChestState>>::State house_chest;
  };
  static client::ContainerPushes fetch(State& state, SystemRun& run) {
    return {SystemParam<Resource<client::VendorShop>>::fetch(state.shop, run),
            SystemParam<Resource<client::CorpseLootState>>::fetch(state.corpse_loot, run),
            SystemParam<Resource<client::HouseChestState>>::fetch(state.house_chest, run)};
  }
};
