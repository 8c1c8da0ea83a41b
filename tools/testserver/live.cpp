/*
 * Turns client requests into replies in an outbox and drives the world forward one tick at a time.
 * A connection starts in connected, which opens its session; request then passes each message
 * through std::visit to the Handler overload for its type, and disconnected saves the character
 * and drops the session. Handler is built anew per request and works on the LiveGame's accounts,
 * world and sessions, so lasting state lives there. A character is in the world from
 * SelectCharacter until leave_world, which copies its belongings back into the account. In tick
 * the rules run first and the snapshots are taken last, so they show that tick's results.
 */
#include "tools/testserver/live.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "shared/rules.hpp"
#include "tools/testserver/chest.hpp"
#include "tools/testserver/coins.hpp"
#include "tools/testserver/combat.hpp"
#include "tools/testserver/corpses.hpp"
#include "tools/testserver/fixtures.hpp"
#include "tools/testserver/gathering.hpp"
#include "tools/testserver/houses.hpp"
#include "tools/testserver/inventory.hpp"
#include "tools/testserver/log.hpp"
#include "tools/testserver/mobs.hpp"
#include "tools/testserver/vendor.hpp"

namespace testserver {

namespace cm = shared::client_message;
namespace sm = shared::server_message;

namespace {

constexpr const char* NOT_ADMIN = "Administrator rights needed";
constexpr const char* NOT_LOGGED_IN = "Not logged in";
// Counted in bytes, not letters: a line of exactly 500 bytes passes and one of 501 is dropped.
constexpr size_t CHAT_LINE_MAX = 500;

}  // namespace

// One request of one connection; each overload is the server's whole answer to that kind of request.
struct LiveGame::Handler {
  // References into the running request call, so a Handler must not be kept after it returns.
  LiveGame& game;
  uint64_t connection;
  Session& session;
  Outbox& out;

  // Answers the sender only; messages for other connections are pushed to the outbox with their
  // own number.
  void reply(shared::ServerMessage message) { out.push_back(Outgoing{connection, std::move(message)}); }

  // Looked up by name on each use, so rights and characters are read as they stand now. Null when
  // nobody is logged in or the name is no longer found.
  Account* account() { return session.account ? game.accounts_.find(*session.account) : nullptr; }

  // Houses standing in the world unlock classes and raise their owners' character limits.
  std::vector<std::string> classes_unlocked() const {
    return shared::unlocked_classes(game.world_.house_list());
  }
  // Counted afresh on each call, so the limit follows houses as they are built or demolished. With
  // a base of 5 and 3 houses it is 5 + 2 * 3 = 11.
  uint32_t character_limit(std::string_view account_name) const {
    return game.max_characters_ + CHARACTERS_PER_HOUSE * houses_owned(game.world_, account_name);
  }

  // The sender's administrator right, checked on every administrator and cheat request.
  Account* admin() {
    // On a null result the failure reply is already queued, so callers just return without sending
    // a second one.
    Account* sender = account();
    if (sender != nullptr && sender->is_admin) return sender;
    log_line("#{} refused: not an administrator", connection);
    reply(sm::AdminActionFail{NOT_ADMIN});
    return nullptr;
  }

  shared::ServerMessage character_list(const Account& owner) {
    return sm::CharacterList{summaries_of(owner), character_limit(owner.name), classes_unlocked()};
  }

  // Leaves the world first, since the connection may still be playing a character of the account
  // it used before; otherwise that character would stay in the world under the new login.
  void enter_session(Account& logged_in) {
    game.leave_world(connection);
    session.account = logged_in.name;
  }

  void admin_accounts() { reply(sm::AdminAccounts{game.accounts_.list()}); }

  // Tells every connection logged in to this account its current right.
  void broadcast_admin_status(const Account& changed) {
    for (const auto& [other, other_session] : game.sessions_) {
      // Compared without regard to case, as the two spellings may differ. One account can be
      // logged in on several connections, the sender's among them, and each match gets the
      // message.
      if (other_session.account && ascii_lower(*other_session.account) == ascii_lower(changed.name)) {
        out.push_back(Outgoing{other, sm::AdminStatus{changed.is_admin}});
      }
    }
  }

  AfterRequest operator()(cm::Login& request) {
    // A failed login returns before enter_session, so an earlier login on this connection and its
    // character in the world stay as they were.
    Account* found = game.accounts_.login(request.account_name, request.password.text);
    if (found == nullptr) {
      log_line("#{} login refused for {}", connection, request.account_name);
      reply(sm::LoginFail{"Wrong account name or password"});
      return AfterRequest::KeepOpen;
    }
    enter_session(*found);
    log_line("#{} logged in as {}", connection, found->name);
    reply(sm::LoginOk{summaries_of(*found), found->is_admin, character_limit(found->name)});
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::CreateAccount& request) {
    // A Refusal holds the reason when the request fails and is empty on success, so the if body is
    // the failure path. The other account and character requests use it the same way.
    if (Refusal refusal = game.accounts_.create(request.account_name, request.password.text)) {
      log_line("#{} account {} refused: {}", connection, request.account_name, *refusal);
      reply(sm::CreateAccountFail{std::move(*refusal)});
      return AfterRequest::KeepOpen;
    }
    // Dereferenced without a check because create has just succeeded under this name.
    Account& created = *game.accounts_.find(request.account_name);
    enter_session(created);
    log_line("#{} created account {}{}", connection, created.name,
             created.is_admin ? " (administrator)" : "");
    // The empty first field is the character list: a new account has none yet.
    reply(sm::CreateAccountOk{{}, created.is_admin, character_limit(created.name)});
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::ChangePassword& request) {
    Refusal refusal = session.account
                          ? game.accounts_.change_password(*session.account, request.old_password.text,
                                                           request.new_password.text)
                          : Refusal{NOT_LOGGED_IN};
    if (refusal) {
      reply(sm::PasswordChangeFail{std::move(*refusal)});
    } else {
      log_line("#{} password changed", connection);
      reply(sm::PasswordChangeOk{});
    }
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::AdminListAccounts&) {
    if (admin() != nullptr) admin_accounts();
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::AdminCreateAccount& request) {
    if (admin() == nullptr) return AfterRequest::KeepOpen;
    // Unlike CreateAccount this never calls enter_session, so the administrator stays logged in as
    // before and gets the updated account list as the answer.
    if (Refusal refusal = game.accounts_.create(request.account_name, request.password.text)) {
      reply(sm::AdminActionFail{std::move(*refusal)});
      return AfterRequest::KeepOpen;
    }
    log_line("#{} administrator created account {}", connection, request.account_name);
    admin_accounts();
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::AdminSetAdmin& request) {
    if (admin() == nullptr) return AfterRequest::KeepOpen;
    if (Refusal refusal = game.accounts_.set_admin(request.account_name, request.is_admin)) {
      reply(sm::AdminActionFail{std::move(*refusal)});
      return AfterRequest::KeepOpen;
    }
    log_line("#{} administrator right of {} set to {}", connection, request.account_name, request.is_admin);
    broadcast_admin_status(*game.accounts_.find(request.account_name));
    // The right was checked at the start, so this list still goes out if the change took away the
    // sender's own right; the next administrator request would then be refused.
    admin_accounts();
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::ListCharacters&) {
    if (Account* owner = account()) reply(character_list(*owner));
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::CreateCharacter& request) {
    // Unlocked classes depend on all houses in the world, whoever owns them, while the limit
    // counts only this account's own. Both are worked out at this moment.
    Refusal refusal =
        session.account ? game.accounts_.create_character(
                              *session.account, request.character_name, request.class_name,
                              std::move(request.look), classes_unlocked(), character_limit(*session.account))
                        : Refusal{NOT_LOGGED_IN};
    if (refusal) {
      log_line("#{} character {} refused: {}", connection, request.character_name, *refusal);
      reply(sm::CreateCharacterFail{std::move(*refusal)});
    } else {
      log_line("#{} created character {} ({})", connection, request.character_name, request.class_name);
      reply(sm::CreateCharacterOk{});
    }
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::DeleteCharacter& request) {
    Refusal refusal = session.account
                          ? game.accounts_.delete_character(*session.account, request.character_name)
                          : Refusal{NOT_LOGGED_IN};
    if (refusal) {
      reply(sm::DeleteCharacterFail{std::move(*refusal)});
      return AfterRequest::KeepOpen;
    }
    log_line("#{} deleted character {}", connection, request.character_name);
    reply(sm::DeleteCharacterOk{});
    // The character screen asks for the list only on entering it, so the new list comes unasked.
    reply(character_list(*account()));
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::SelectCharacter& request) {
    const Account* owner = account();
    const Character* character =
        owner == nullptr ? nullptr : game.accounts_.find_character(owner->name, request.character_name);
    if (character == nullptr) {
      reply(sm::SelectCharacterFail{owner == nullptr ? NOT_LOGGED_IN : "No such character"});
      return AfterRequest::KeepOpen;
    }
    // Must run before enter. When the same character is picked again, this writes its current
    // inventory, equipment, coins, level and xp into *character, which enter then receives; the
    // other way round it would start from the older values.
    game.leave_world(connection);
    const Player& player = game.world_.enter(connection, *owner, *character);
    log_line("#{} entered the world as {}", connection, player.key);
    reply(sm::SelectCharacterOk{});
    reply(player_data(player));
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::LeaveWorld&) {
    if (game.world_.find(connection) != nullptr) log_line("#{} left the world", connection);
    game.leave_world(connection);
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::Move& request) {
    game.world_.set_direction(connection, request.direction);
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::SetRunning& request) {
    if (Player* player = game.world_.find(connection)) player->running = request.running;
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::Chat& request) {
    const Player* player = game.world_.find(connection);
    if (player == nullptr || request.text.empty()) return AfterRequest::KeepOpen;
    if (request.text.size() > CHAT_LINE_MAX) {
      // Kept lines travel in every newcomer's full snapshot, which must stay far below the frame cap.
      log_line("#{} chat line of {} bytes dropped", connection, request.text.size());
      return AfterRequest::KeepOpen;
    }
    const shared::ChatEntry entry = game.world_.add_chat(player->name, std::move(request.text));
    // Goes to players in the world, the sender included, so the sender sees the line through this
    // loop and gets no separate reply. The text was moved into the entry, so it is read from
    // there.
    for (const auto& [other, other_player] : game.world_.players()) {
      out.push_back(Outgoing{other, sm::Chat{entry.sender.str(), entry.text.str(), entry.time, false}});
    }
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::CheatAddCoins& request) {
    if (admin() == nullptr) return AfterRequest::KeepOpen;
    if (Player* player = game.world_.find(connection)) {
      // The floor matters for negative amounts: if the sum comes out at -20, 0 is stored.
      player->coins = std::max<int64_t>(0, add_coins(player->coins, request.amount));
      reply(player_data(*player));
    }
    return AfterRequest::KeepOpen;
  }

  AfterRequest operator()(cm::CheatSetMoveSpeed& request) {
    if (admin() == nullptr) return AfterRequest::KeepOpen;
    Player* player = game.world_.find(connection);
    if (player == nullptr) return AfterRequest::KeepOpen;
    const auto usable = [](float speed) { return std::isfinite(speed) && speed > 0.0f && speed <= 100.0f; };
    // Both speeds are tested before either is set, so a bad one leaves the pair unchanged. The
    // speeds are not among the values leave_world keeps.
    if (!usable(request.run) || !usable(request.walk)) {
      reply(sm::AdminActionFail{"Speeds must be above 0 and at most 100"});
      return AfterRequest::KeepOpen;
    }
    player->run_speed = request.run;
    player->walk_speed = request.walk;
    return AfterRequest::KeepOpen;
  }

  // Only asks for the connection to be closed; the character is saved by disconnected.
  AfterRequest operator()(cm::Disconnect&) { return AfterRequest::Close; }

  // The requests of a player in the world, each answered by the rule of its own file.
  template <class Request>
  requires requires(World& world, Player& player, const Request& request) { answer(world, player, request); }
  // Chosen for a request type when an answer function taking World, Player and that request is
  // visible here. A new kind therefore needs its header included above, or it lands in the
  // catch-all below without a compile error. Requests from a connection with no player in the
  // world are dropped silently.
  AfterRequest operator()(Request& request) {
    Player* player = game.world_.find(connection);
    if (player == nullptr) return AfterRequest::KeepOpen;
    for (shared::ServerMessage& message : answer(game.world_, *player, request))
      reply(std::move(message));
    return AfterRequest::KeepOpen;
  }

  // Less constrained than the template above, so it takes only types that no other overload
  // accepts. Without it std::visit would not compile as soon as one message type had no handler.
  template <class Other>
  AfterRequest operator()(Other&) {
    log_line("#{} not implemented here: no answer", connection);
    return AfterRequest::KeepOpen;
  }
};

LiveGame::LiveGame(const ServerOptions& options)
    : version_(options.version),
      refuse_(options.refuse),
      max_characters_(options.max_characters),
      accounts_(options.admins),
      world_(options.seed) {
  // Runs in the body because the fixture changes world_, which must already be built.
  if (options.fixture) set_up_fixture(world_, *options.fixture);
}

void LiveGame::connected(uint64_t connection, Outbox& out) {
  Session& session = sessions_[connection];
  if (refuse_) {
    // The session is kept and marked, so request can tell this connection apart and ignore what it
    // sends.
    session.refused = true;
    out.push_back(Outgoing{connection, sm::ConnectFail{*refuse_}});
    return;
  }
  out.push_back(Outgoing{connection, sm::ConnectOk{version_, true}});
}

AfterRequest LiveGame::request(uint64_t connection, shared::ClientMessage message, Outbox& out) {
  Session& session = sessions_[connection];
  // Tested before any handler runs, so a refused connection cannot log in or create an account;
  // only Disconnect has an effect.
  if (session.refused) {
    if (std::holds_alternative<cm::Disconnect>(message)) return AfterRequest::Close;
    log_line("#{} was refused: no answer", connection);
    return AfterRequest::KeepOpen;
  }
  // The message is visited as a modifiable value owned by this call, which lets handlers move text
  // and looks out of it.
  return std::visit(Handler{*this, connection, session, out}, message);
}

void LiveGame::disconnected(uint64_t connection) {
  leave_world(connection);
  sessions_.erase(connection);
}

void LiveGame::leave_world(uint64_t connection) {
  // Empty when the connection has no character in the world, so calling this twice, or before any
  // character was chosen, does nothing.
  const std::optional<Player> left = world_.leave(connection);
  if (!left) return;
  // Kept for the next stay; a character deleted meanwhile keeps nothing.
  if (Character* character = accounts_.find_character(left->account, left->name)) {
    // Only these five values outlast the stay; other Player state, such as a running food buff, is
    // not copied.
    character->inventory = left->inventory;
    character->equipment = left->equipment;
    character->coins = left->coins;
    character->level = left->level;
    character->xp = left->xp;
  }
}

void LiveGame::tick(float seconds, Outbox& out) {
  // The rules share world_ and run in this fixed order. Messages from combat and gathering enter
  // the outbox ahead of the same tick's snapshots.
  world_.step(seconds);
  step_mobs(world_, seconds);
  step_combat(world_, seconds, out);
  step_gathering(world_, seconds, out);
  age_corpses(world_, seconds);
  for (auto& [connection, snapshot] : world_.next_snapshots()) {
    out.push_back(Outgoing{connection, sm::WorldState{std::move(snapshot)}});
  }
}

}  // namespace testserver
