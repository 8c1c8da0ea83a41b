#pragma once
// The dispatcher's handlers, one overload per server message kind; a kind without one does not compile.
// Each takes its message by value and moves the contents into the resources.

#include <string>
#include <vector>

#include "client/net/dispatch.hpp"
#include "shared/messages.hpp"

namespace client::dispatch {

namespace sm = shared::server_message;

// Session and accounts.
void handle(DispatchTargets& t, sm::ConnectOk m);
void handle(DispatchTargets& t, sm::ConnectFail m);
void handle(DispatchTargets& t, sm::LoginOk m);
void handle(DispatchTargets& t, sm::LoginFail m);
void handle(DispatchTargets& t, sm::CreateAccountOk m);
void handle(DispatchTargets& t, sm::CreateAccountFail m);
void handle(DispatchTargets& t, sm::AdminStatus m);
void handle(DispatchTargets& t, sm::PasswordChangeOk m);
void handle(DispatchTargets& t, sm::PasswordChangeFail m);
void handle(DispatchTargets& t, sm::AdminAccounts m);
void handle(DispatchTargets& t, sm::AdminActionFail m);
void handle(DispatchTargets& t, sm::CharacterList m);
void handle(DispatchTargets& t, sm::CreateCharacterOk m);
void handle(DispatchTargets& t, sm::CreateCharacterFail m);
void handle(DispatchTargets& t, sm::SelectCharacterOk m);
void handle(DispatchTargets& t, sm::SelectCharacterFail m);
void handle(DispatchTargets& t, sm::DeleteCharacterOk m);
void handle(DispatchTargets& t, sm::DeleteCharacterFail m);

// The world snapshot, the own character's data and the houses in it.
void handle(DispatchTargets& t, sm::WorldState m);
void handle(DispatchTargets& t, sm::PlayerData m);
void handle(DispatchTargets& t, sm::PlaceHouseFail m);
void handle(DispatchTargets& t, sm::DemolishHouseFail m);

// Chat.
void handle(DispatchTargets& t, sm::Chat m);

// Containers: vendor, corpse, house chest.
void handle(DispatchTargets& t, sm::VendorStock m);
void handle(DispatchTargets& t, sm::BuyItemFail m);
void handle(DispatchTargets& t, sm::CorpseLoot m);
void handle(DispatchTargets& t, sm::CorpseLootFail m);
void handle(DispatchTargets& t, sm::HouseChest m);
void handle(DispatchTargets& t, sm::HouseChestFail m);

// Effects and gathering.
void handle(DispatchTargets& t, sm::Attack m);
void handle(DispatchTargets& t, sm::Heal m);
void handle(DispatchTargets& t, sm::Xp m);
void handle(DispatchTargets& t, sm::GatherStart m);
void handle(DispatchTargets& t, sm::GatherEnd m);

// A new or lost connection starts from a clean world.
void start_clean_world(DispatchTargets& t);
// Drops the oldest lines beyond CHAT_CAP.
void trim_chat(std::vector<shared::ChatEntry>& lines);
// A refusal shown as a server line in the chat.
void refuse_in_chat(DispatchTargets& t, std::string reason);

}  // namespace client::dispatch
