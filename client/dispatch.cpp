/*
 * Turns the network client's inbox into changes of client state. `dispatch_net` bundles the
 * resources into `DispatchTargets` and calls `dispatch_step`, which either handles a pending error
 * or feeds each message to `apply`. Small changes are made in `apply` itself, while account
 * answers, snapshots and server lines go through helpers. Content that readers compare by revision
 * is written together with a raised counter. The application state is read once per step, so a
 * state change requested by one message is not seen by the next message of the same batch.
 */
#include "client/dispatch.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace client {

namespace {

namespace sm = shared::server_message;

// Drops from the front, so the lines must be ordered oldest first. With 103 lines the first 3 go;
// with 100 or fewer nothing happens.
void trim_to_cap(std::vector<shared::ChatEntry>& lines) {
  if (lines.size() > CHAT_CAP) {
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lines.size() - CHAT_CAP));
  }
}

// Whole seconds of the system clock, with a clock set before 1970 giving 0. These stamps are
// sorted together with the times in the server's chat lines.
int64_t unix_seconds_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

template <class T>
void replace_counted(T& resource) {
  // Saved first because assigning `T{}` also resets the counter. A resource at revision 7 ends up
  // empty at revision 8, not back at its initial value.
  const uint64_t revision = resource.revision;
  resource = T{};
  resource.revision = revision + 1;
}

// A new or lost connection starts from a clean world; counters only ever grow, so a reader that recorded
// an old value never mistakes the empty content for what it drew.
void reset_world(DispatchTargets& t) {
  replace_counted(t.world);
  t.world.received = false;
  t.player = PlayerData{};
  // The emptied player data is itself a change, so it is flagged like a fresh `PlayerData`
  // message.
  t.player.changed = true;
  t.depleted = DepletedNodes{};
  t.gather = GatherProgress{};
  replace_counted(t.shop);
  replace_counted(t.corpse_loot);
  replace_counted(t.house_chest);
  // Both chat lists go together; lines left in the extras would come back with the next full
  // snapshot.
  t.chat.entries.clear();
  t.extras.entries.clear();
}

// Shared by the login and account creation answers. When both arrive, the second refreshes the
// list again, but outside Login it requests no state change.
void take_account(DispatchTargets& t, std::vector<shared::CharacterSummary> characters, bool is_admin,
                  uint32_t max_characters) {
  t.session.characters = std::move(characters);
  t.session.is_admin = is_admin;
  t.session.max_characters = max_characters;
  t.session.revision += 1;
  t.session.notice.clear();
  if (t.current_state == AppState::Login) t.next_state.set(AppState::Characters);
}

void merge_snapshot(DispatchTargets& t, shared::WorldSnapshot snapshot) {
  // A full snapshot replaces the chat log, so the private lines kept in the extras are merged back
  // in by time. The chat lines of a partial snapshot do not reach `t.chat`.
  if (snapshot.full) {
    std::vector<shared::ChatEntry> lines = std::move(snapshot.chat_log);
    // A moved-from vector has unspecified content; clearing it keeps the stored snapshot free of
    // chat lines.
    snapshot.chat_log.clear();
    lines.insert(lines.end(), t.extras.entries.begin(), t.extras.entries.end());
    // Stable, so lines with equal times keep their order: the snapshot's first, then the extras.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const shared::ChatEntry& a, const shared::ChatEntry& b) { return a.time < b.time; });
    trim_to_cap(lines);
    t.chat.entries = std::move(lines);
  } else {
    const shared::WorldSnapshot& held = t.world.snapshot;
    // An equal revision means the held list still stands, and it replaces whatever the message
    // carries. It has to be moved over before the held snapshot is overwritten below. For example,
    // held revision 4 and incoming 4 keep the old houses, while incoming 5 takes the new ones.
    if (snapshot.houses_rev == held.houses_rev) snapshot.houses = std::move(t.world.snapshot.houses);
    if (snapshot.chest_rev == held.chest_rev) snapshot.chest = std::move(t.world.snapshot.chest);
  }
  // Rebuilt from each snapshot, full or partial, so a tile missing from the newest list no longer
  // counts as depleted. This must run before the snapshot is moved away.
  DepletedNodes depleted;
  for (const shared::DepletedNode& node : snapshot.depleted_nodes) depleted.tiles.insert({node.tx, node.ty});
  t.depleted = std::move(depleted);
  t.world.snapshot = std::move(snapshot);
  t.world.received = true;
  t.world.revision += 1;
}

// Applies one message; false when the rest of the batch must be dropped.
bool apply(DispatchTargets& t, shared::ServerMessage message) {
  Session& session = t.session;
  // The message is owned here, so the branches may move strings and lists out of it. The branch is
  // picked at compile time from the message type.
  return std::visit(
      [&]<class M>(M& m) -> bool {
        if constexpr (std::is_same_v<M, sm::ConnectOk>) {
          // The versions must match exactly; "0.19.1" against "0.19.0" is already a mismatch.
          if (m.protocol_version != PROTOCOL_VERSION) {
            t.net.disconnect();
            // Set after `disconnect()`, so the text stands whatever that call does to the field.
            // The next step finds it, resets the world and shows it as the notice.
            t.net.error = fmt::format("Version mismatch (server {}, client {}) \u2014 update the client",
                                      m.protocol_version, PROTOCOL_VERSION);
            return false;
          }
          reset_world(t);
          session.account_creation_open = m.account_creation_open;
          session.notice = "Connected.";
        } else if constexpr (std::is_same_v<M, sm::LoginOk> || std::is_same_v<M, sm::CreateAccountOk>) {
          take_account(t, std::move(m.characters), m.is_admin, m.max_characters);
        } else if constexpr (std::is_same_v<M, sm::ConnectFail> || std::is_same_v<M, sm::LoginFail> ||
                             std::is_same_v<M, sm::CreateAccountFail> ||
                             std::is_same_v<M, sm::CreateCharacterFail> ||
                             std::is_same_v<M, sm::SelectCharacterFail> ||
                             std::is_same_v<M, sm::DeleteCharacterFail>) {
          session.notice = std::move(m.reason);
        } else if constexpr (std::is_same_v<M, sm::AdminStatus>) {
          session.is_admin = m.is_admin;
          // Losing admin rights also closes the admin window; gaining them does not open it.
          if (!m.is_admin) t.hud.admin = false;
        } else if constexpr (std::is_same_v<M, sm::PasswordChangeOk>) {
          t.hud.pw_change = false;
          session.notice = "Password changed.";
          push_private(t.chat, t.extras, "Password changed.");
        } else if constexpr (std::is_same_v<M, sm::PasswordChangeFail> || std::is_same_v<M, sm::AdminActionFail>) {
          // Copied here because the next line moves the text away.
          session.notice = m.reason;
          push_private(t.chat, t.extras, std::move(m.reason));
        } else if constexpr (std::is_same_v<M, sm::AdminAccounts>) {
          t.admin_accounts.accounts = std::move(m.accounts);
          t.admin_accounts.revision += 1;
        } else if constexpr (std::is_same_v<M, sm::CharacterList>) {
          session.characters = std::move(m.characters);
          session.max_characters = m.max_characters;
          session.unlocked_classes = std::move(m.unlocked_classes);
          session.revision += 1;
        } else if constexpr (std::is_same_v<M, sm::CreateCharacterOk>) {
          session.notice.clear();
          // The answer carries no list, so one is requested; the `CharacterList` reply then fills
          // the session and raises its revision.
          t.net.send(shared::client_message::ListCharacters{});
          if (t.current_state == AppState::CreateCharacter) t.next_state.set(AppState::Characters);
        } else if constexpr (std::is_same_v<M, sm::SelectCharacterOk>) {
          if (t.current_state == AppState::Characters) t.next_state.set(AppState::Game);
        } else if constexpr (std::is_same_v<M, sm::DeleteCharacterOk>) {
          session.notice = "Character deleted";
        } else if constexpr (std::is_same_v<M, sm::WorldState>) {
          merge_snapshot(t, std::move(m.data));
        } else if constexpr (std::is_same_v<M, sm::Chat>) {
          shared::ChatEntry line{std::move(m.sender), std::move(m.text), m.time};
          if (m.is_private) {
            // The extras copy is what lets a private line survive the next full snapshot.
            t.extras.entries.push_back(line);
            trim_to_cap(t.extras.entries);
          }
          t.chat.entries.push_back(std::move(line));
          trim_to_cap(t.chat.entries);
        } else if constexpr (std::is_same_v<M, sm::Attack>) {
          t.fx.emit(FxEvent{FxEvent::Attack{std::move(m.attacker_id), m.attacker_pos, m.target_pos, m.damage,
                                            m.attacker_type, m.target_type}});
        } else if constexpr (std::is_same_v<M, sm::Heal>) {
          t.fx.emit(FxEvent{FxEvent::Heal{m.target_pos, m.amount}});
        } else if constexpr (std::is_same_v<M, sm::Xp>) {
          t.fx.emit(FxEvent{FxEvent::Xp{m.target_pos, m.amount}});
        } else if constexpr (std::is_same_v<M, sm::PlayerData>) {
          t.player.inventory = std::move(m.inventory);
          t.player.equipment = std::move(m.equipment);
          t.player.stats = std::move(m.stats);
          t.player.coins = m.coins;
          t.player.changed = true;
        } else if constexpr (std::is_same_v<M, sm::BuyItemFail> || std::is_same_v<M, sm::PlaceHouseFail> ||
                             std::is_same_v<M, sm::DemolishHouseFail> || std::is_same_v<M, sm::CorpseLootFail> ||
                             std::is_same_v<M, sm::HouseChestFail>) {
          push_private(t.chat, t.extras, std::move(m.reason));
        } else if constexpr (std::is_same_v<M, sm::GatherStart>) {
          // Timed from the moment of dispatch on the steady clock, so changes of the system time
          // do not disturb the progress.
          t.gather.running = GatherProgress::Running{std::chrono::steady_clock::now(), m.tx, m.ty, m.duration_secs};
        } else if constexpr (std::is_same_v<M, sm::GatherEnd>) {
          t.gather.running.reset();
        } else if constexpr (std::is_same_v<M, sm::VendorStock>) {
          t.shop.npc_id = std::move(m.npc_id);
          t.shop.stock = std::move(m.stock);
          t.shop.buyback = std::move(m.buyback);
          t.shop.revision += 1;
        } else if constexpr (std::is_same_v<M, sm::CorpseLoot>) {
          t.corpse_loot.items = std::move(m.items);
          t.corpse_loot.corpse_id = m.corpse_id;
          t.corpse_loot.coins = m.coins;
          t.corpse_loot.revision += 1;
          // Set after the content, so the flag names the corpse whose loot is already in place.
          t.hud.corpse = m.corpse_id;
        } else if constexpr (std::is_same_v<M, sm::HouseChest>) {
          t.house_chest.tile = shared::TileCoord{m.tx, m.ty};
          t.house_chest.items = std::move(m.items);
          t.house_chest.coins = m.coins;
          t.house_chest.revision += 1;
          t.hud.house_chest = shared::TileCoord{m.tx, m.ty};
        } else {
          // The condition depends on `M`, so it fails only when a message type without a branch is
          // instantiated: a new message must be handled here before the client builds.
          static_assert(sizeof(M) == 0, "every server message needs its row");
        }
        return true;
      },
      message);
}

bool is_login_or_later(AppState state) { return state != AppState::Intro && state != AppState::JoinServer; }

}  // namespace

void push_private(ChatLog& chat, ChatExtras& extras, std::string text) {
  // One stamp serves both copies, so the line keeps its time when a full snapshot rebuilds the
  // chat from the extras.
  shared::ChatEntry line{std::string(SERVER_SENDER), std::move(text), unix_seconds_now()};
  extras.entries.push_back(line);
  trim_to_cap(extras.entries);
  chat.entries.push_back(std::move(line));
  trim_to_cap(chat.entries);
}

void dispatch_step(DispatchTargets& t) {
  if (t.net.error) {
    const std::string error = std::move(*t.net.error);
    // Moving the text out leaves the optional engaged; without the reset the same error would be
    // handled again every frame.
    t.net.error.reset();
    // Intro and Join Server stay where they are; every later state falls back to Join Server.
    if (is_login_or_later(t.current_state)) t.next_state.set(AppState::JoinServer);
    t.session.notice = fmt::format("Disconnected: {}", error);
    t.session.is_admin = false;
    t.session.account_creation_open = false;
    t.hud.admin = false;
    t.focus.field.reset();
    reset_world(t);
    return;  // what arrived before the failure is applied next frame
  }
  // The inbox is emptied before anything is applied. Calls on `t.net` made by a message therefore
  // cannot disturb the loop, and after a version mismatch the remaining messages are gone rather
  // than retried.
  std::vector<shared::ServerMessage> batch = std::exchange(t.net.inbox, {});
  for (shared::ServerMessage& message : batch) {
    if (!apply(t, std::move(message))) return;
  }
}

void dispatch_net(engine::Resource<NetClient> net, engine::Resource<Session> session,
                  engine::Resource<WorldState> world, engine::Resource<PlayerData> player,
                  engine::Resource<ChatLog> chat, engine::Resource<ChatExtras> extras, engine::Emit<FxEvent> fx,
                  engine::Resource<GatherProgress> gather, engine::Resource<DepletedNodes> depleted,
                  engine::Resource<engine::StateRequest<AppState>> next_state,
                  engine::Resource<const engine::CurrentState<AppState>> current_state,
                  engine::Resource<TextFocus> focus, engine::Resource<HudFlags> hud,
                  engine::Resource<AdminAccounts> admin_accounts, ContainerPushes containers) {
  // Filled by position, so the order must follow the fields of `DispatchTargets`. The references
  // point into this call's parameters and must not outlive it.
  DispatchTargets targets{*net,   *session,       *world,      *player,
                          *chat,  *extras,        fx,          *gather,
                          *depleted, *next_state, current_state->value, *focus,
                          *hud,   *admin_accounts, *containers.shop, *containers.corpse_loot,
                          *containers.house_chest};
  dispatch_step(targets);
}

}  // namespace client
