// Chat lines, from players and from the server itself.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "client/net/dispatch_handlers.hpp"

namespace client {

namespace {

int64_t unix_seconds_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

}  // namespace

void push_private(ChatLog& chat, ChatExtras& extras, std::string text) {
  shared::ChatEntry line{std::string(SERVER_SENDER), std::move(text), unix_seconds_now()};
  extras.entries.push_back(line);
  dispatch::trim_chat(extras.entries);
  chat.entries.push_back(std::move(line));
  dispatch::trim_chat(chat.entries);
}

namespace dispatch {

void trim_chat(std::vector<shared::ChatEntry>& lines) {
  if (lines.size() > CHAT_CAP) {
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lines.size() - CHAT_CAP));
  }
}

void refuse_in_chat(DispatchTargets& t, std::string reason) {
  push_private(*t.chat, *t.extras, std::move(reason));
}

// A private line is kept apart as well, so that it survives the next full snapshot.
void handle(DispatchTargets& t, sm::Chat m) {
  if (t.session.read().left_world) return;  // said in the world just left
  shared::ChatEntry line{std::move(m.sender), std::move(m.text), m.time};
  if (m.is_private) {
    t.extras->entries.push_back(line);
    trim_chat(t.extras->entries);
  }
  t.chat->entries.push_back(std::move(line));
  trim_chat(t.chat->entries);
}

}  // namespace dispatch

}  // namespace client
