#pragma once
// The only place where the server's messages reach the client's state: once per frame, after the network
// poll, every decoded message is applied in arrival order to the state resources, the chat, the HUD's
// window flags, the text focus, the effect events and the application state. Each message kind has its
// own handler, grouped by concern in the dispatch_*.cpp files beside this one.

#include <cstddef>
#include <string>
#include <string_view>

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/fx/effects.hpp"
#include "client/net/net.hpp"
#include "client/net/net_sets.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "engine/app/state.hpp"
#include "engine/app/system_param.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/time/time.hpp"

namespace client {

inline constexpr std::size_t CHAT_CAP = 100;
inline constexpr std::string_view SERVER_SENDER = "[SERVER]";

// Everything the dispatcher may write, taken as one system parameter. A handler writes through a
// member only what its message changes; everything else it looks at goes through `read()`, so the
// resources a frame marks changed are exactly the effects of its messages.
struct DispatchTargets {
  engine::Resource<NetClient> net;
  engine::Resource<Session> session;
  engine::Resource<WorldState> world;
  engine::Resource<PlayerData> player;
  engine::Resource<ChatLog> chat;
  engine::Resource<ChatExtras> extras;
  engine::Emit<FxEvent> fx;
  engine::Resource<GatherProgress> gather;
  engine::Resource<DepletedNodes> depleted;
  engine::Resource<engine::StateRequest<AppState>> next_state;
  engine::Resource<const engine::CurrentState<AppState>> current_state;
  engine::Resource<TextFocus> focus;
  engine::Resource<HudFlags> hud;
  engine::Resource<AdminAccounts> admin_accounts;
  engine::Resource<VendorShop> shop;
  engine::Resource<CorpseLootState> corpse_loot;
  engine::Resource<HouseChestState> house_chest;
  engine::Resource<const engine::Time> time;

  static constexpr auto params(auto& self, auto&& visit) {
    return visit(self.net, self.session, self.world, self.player, self.chat, self.extras, self.fx,
                 self.gather, self.depleted, self.next_state, self.current_state, self.focus, self.hud,
                 self.admin_accounts, self.shop, self.corpse_loot, self.house_chest, self.time);
  }

  // The state of this frame, read once: requests made by earlier messages of the batch do not change it.
  AppState state() const { return current_state->value; }
};

// One frame's step: a pending network error first (and then nothing else), else the whole inbox.
void dispatch_net(DispatchTargets targets);

// Appends one "[SERVER]" line stamped with the wall clock: a copy to the extras, then the line to the log;
// both stay bounded to their newest CHAT_CAP lines.
void push_private(ChatLog& chat, ChatExtras& extras, std::string text);

}  // namespace client
