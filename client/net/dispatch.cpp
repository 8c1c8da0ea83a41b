#include "client/net/dispatch.hpp"

#include <fmt/format.h>

#include <utility>
#include <variant>
#include <vector>

#include "client/net/dispatch_handlers.hpp"

namespace client {

namespace dispatch {

namespace {

// Back to the defaults with the counter raised, never set back, so that a reader that recorded an old
// value never mistakes the empty content for what it drew.
template <class T>
void clear_counted(engine::Resource<T>& resource) {
  const uint64_t revision = resource.read().revision;
  *resource = T{};
  resource->revision = revision + 1;
}

}  // namespace

void start_clean_world(DispatchTargets& t) {
  clear_counted(t.world);
  *t.player = PlayerData{};
  t.player->changed = true;
  *t.depleted = DepletedNodes{};
  *t.gather = GatherProgress{};
  clear_counted(t.shop);
  clear_counted(t.corpse_loot);
  clear_counted(t.house_chest);
  t.chat->entries.clear();
  t.extras->entries.clear();
  if (t.session.read().left_world) t.session->left_world = false;
}

}  // namespace dispatch

namespace {

bool is_login_or_later(AppState state) {
  return state != AppState::Intro && state != AppState::JoinServer;
}

void show_lost_connection(DispatchTargets& t, const std::string& error) {
  if (is_login_or_later(t.state())) t.next_state->set(AppState::JoinServer);
  t.session->notice = fmt::format("Disconnected: {}", error);
  t.session->is_admin = false;
  t.session->account_creation_open = false;
  if (t.hud.read().admin) t.hud->admin = false;
  if (t.focus.read().field) t.focus->field.reset();
  dispatch::start_clean_world(t);
}

}  // namespace

void dispatch_net(DispatchTargets t) {
  if (t.net.read().error()) {
    const std::string error = *t.net->take_error();
    show_lost_connection(t, error);
    return;  // what arrived before the failure is applied next frame
  }
  if (t.net.read().inbox().empty()) return;
  std::vector<shared::ServerMessage> batch = t.net->take_inbox();
  for (shared::ServerMessage& message : batch) {
    std::visit([&t](auto& m) { dispatch::handle(t, std::move(m)); }, message);
    // Only a refused server leaves an error behind; the rest of its batch is dropped.
    if (t.net.read().error()) return;
  }
}

}  // namespace client
