/*
 * Runs the chat box from a few shared resources: the log, the chat_input flag, the text focus, the
 * keyboard capture and the pin. The input system opens and closes the bar through chat_input and
 * hands typed text to the network client; the text is not added to the log here, as lines are
 * built from the log resource alone. The scroll system sets the log's offset, from which the
 * scrollbar system places the thumb, and both read chat_input. Nodes and flags are mostly compared
 * before they are written, so an idle frame changes nothing.
 */
#include "client/ui/hud/chat.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <glm/vec4.hpp>

#include "engine/ui/val.hpp"
#include "shared/messages.hpp"

namespace client {

namespace {

constexpr glm::vec4 CHAT_LINE_COLOUR{0.95f, 0.95f, 0.95f, 0.9f};
// How far the log must overflow before a thumb is worth showing, UI pixels.
constexpr float CHAT_OVERFLOW_SLACK = 1.0f;

// The one item of a query, or none when it yields none or several.
template <class Q>
auto only(const Q& query) {
  // Stepping a copy of the iterator once is enough to tell one item from several.
  auto first = query.begin();
  using Item = std::remove_cvref_t<decltype(*first)>;
  if (first == query.end()) return std::optional<Item>{};
  auto second = first;
  if (++second != query.end()) return std::optional<Item>{};
  return std::optional<Item>{*first};
}

bool over_box(const engine::Query<const engine::PointerState, engine::With<ChatBox>>& boxes) {
  // Without exactly one chat box the pointer counts as outside.
  const auto box = only(boxes);
  return box && std::get<0>(*box) != engine::PointerState::None;
}

void set_display(const engine::Mut<engine::UiNode>& node, engine::Display display) {
  if (node.read().display != display) node->display = display;
}

}  // namespace

// With range 200 and offset 190, y = -1 gives 238, clamped to 200 and pinned; y = 1 gives 142, not
// pinned. The range must not be negative, since clamp needs ordered bounds; at 0 the view is
// always pinned.
ChatScroll scroll_chat(float offset, float range, float y) {
  const float moved = std::clamp(offset - CHAT_WHEEL_STEP * y, 0.0f, range);
  const bool pinned = moved >= range - CHAT_PIN_SLACK;
  return {pinned ? range : moved, pinned};
}

ChatThumb chat_thumb(float visible, float content, float offset, float track) {
  // Guards the division below; the caller gets a thumb of no size.
  if (content <= 0.0f || track <= 0.0f) return {};
  // The thumb takes the visible share of the track: 100 of 400 on a track of 100 gives 25, while
  // 100 of 2000 gives 5 and is raised to 16. The outer min keeps it inside a track shorter than
  // that minimum.
  const float height = std::min(std::max(visible / content * track, CHAT_THUMB_MIN), track);
  const float scrollable = content - visible;
  const float position = scrollable > 0.0f ? std::clamp(offset / scrollable, 0.0f, 1.0f) : 0.0f;
  // The thumb travels only over the track left beside it: height 25 on a track of 100, halfway
  // through the scroll, gives top 37.5.
  return {height, (track - height) * position};
}

void spawn_chat_lines(engine::Deferred& commands, engine::Entity log_node, const ChatLog& log) {
  const auto& entries = log.entries;
  // Subtracting the smaller number keeps the unsigned index from wrapping: 30 entries start at 0,
  // 250 start at 150.
  const std::size_t first = entries.size() - std::min(entries.size(), CHAT_LINES_SHOWN);
  for (std::size_t i = first; i < entries.size(); ++i) {
    commands.spawn_child(log_node, ChatLine{}, engine::UiNode{},
                         engine::UiText{.text = fmt::format("{}: {}", entries[i].sender, entries[i].text),
                                        .font_size = CHAT_LINE_FONT_SIZE,
                                        .color = CHAT_LINE_COLOUR});
  }
}

void update_chat_log(engine::Deferred commands, engine::Resource<const ChatLog> log,
                     engine::Query<engine::Entity, engine::With<ChatLogText>> log_nodes,
                     engine::Query<engine::Entity, engine::Added<ChatLogText>> new_log_nodes,
                     engine::Query<engine::Entity, engine::With<ChatLine>> lines) {
  // A new log node has no lines even when the log is unchanged, so its arrival forces a build too.
  if (!log.is_changed() && new_log_nodes.count() == 0) return;
  const auto log_node = only(log_nodes);
  if (!log_node) return;
  // The whole set is replaced rather than extended, so lines that fell out of the last 100 go as
  // well.
  for (const auto [line] : lines)
    commands.despawn_recursive(line);
  spawn_chat_lines(commands, std::get<0>(*log_node), log.read());
}

void chat_input_system(engine::Resource<HudFlags> flags, engine::Resource<TextFocus> focus,
                       engine::Resource<KeyboardCaptured> captured, engine::Resource<NetClient> net,
                       engine::Query<engine::Entity, TextField, engine::UiNode, engine::With<ChatBar>> bars,
                       engine::Query<engine::UiText, engine::With<ChatInputText>> input_texts,
                       engine::Receive<engine::KeyEvent> keys) {
  // A local copy lets several keys in one frame act in order: of two Enters on a closed chat, the
  // first opens it and the second counts as a send.
  bool open = flags.read().chat_input;
  bool send = false;
  bool cancel = false;
  // By meaning, not position: Enter and Escape wherever the layout puts them. A repeat is a press too.
  for (const engine::KeyEvent& event : keys.read()) {
    if (event.state != engine::ButtonState::Pressed) continue;
    const bool enter = event.logical_key.is(engine::NamedKey::Enter);
    if (!open) {
      // The opening press is never also a send.
      if (enter) open = true;
      continue;
    }
    // Several Enters in one frame merge into a single send, handled after the loop.
    send = send || enter;
    cancel = cancel || event.logical_key.is(engine::NamedKey::Escape);
  }
  if (open != flags.read().chat_input) flags->chat_input = open;

  const auto bar = only(bars);
  if (open && bar) {
    const auto& [entity, field, node] = *bar;
    set_display(node, engine::Display::Flex);
    // Every frame, so a click elsewhere never takes the keyboard from an open chat.
    if (focus.read().field != entity) focus->field = entity;
    if (!captured.read().value) captured->value = true;
    bool close = false;
    if (send) {
      // Takes the text and empties the field in one step. After a send the bar stays open for the
      // next line; only an Enter on an empty field closes it.
      std::string text = std::exchange(field->value, {});
      if (text.empty()) {
        close = true;
      } else {
        net->send(shared::client_message::Chat{std::move(text)});
      }
    }
    // Comes after the send, so Enter and Escape in the same frame send the text and then close.
    if (cancel) {
      if (!field.read().value.empty()) field->value.clear();
      close = true;
    }
    // Closing must undo all that the open branch sets each frame: flag, display, capture and
    // focus.
    if (close) {
      flags->chat_input = false;
      set_display(node, engine::Display::None);
      if (captured.read().value) captured->value = false;
      // Keys after the close must not land in the hidden bar.
      if (focus.read().field) focus->field.reset();
    }
  }

  if (!bar) return;
  const auto input_text = only(input_texts);
  if (!input_text) return;
  // Read after the key handling and also while closed, so text just sent or dropped is already
  // replaced by the placeholder. Typed text gets a trailing underscore: "hi" shows as "hi_".
  const TextField& shown = std::get<1>(*bar).read();
  const std::string wanted = shown.value.empty() ? shown.placeholder : fmt::format("{}_", shown.value);
  const engine::Mut<engine::UiText>& text = std::get<0>(*input_text);
  if (text.read().text != wanted) text->text = wanted;
}

void chat_scroll_system(
    engine::Query<const engine::PointerState, engine::With<ChatBox>> boxes,
    engine::Query<const engine::LayoutBox, engine::ScrollPosition, engine::With<ChatLogText>> log_nodes,
    engine::Resource<const HudFlags> flags, engine::Resource<ChatPinned> pinned,
    engine::Receive<engine::WheelEvent> wheel) {
  const bool open = flags.read().chat_input;
  const bool scrolls = open && over_box(boxes);
  const auto events = wheel.read();  // read in any case, so old notches never scroll later
  const auto log_node = only(log_nodes);
  if (log_node) {
    const auto& [box, scroll] = *log_node;
    // A box without a scale counts as 1, which keeps the divisions below defined.
    const float scale = box.scale > 0.0f ? box.scale : 1.0f;
    // The layout reports physical pixels; the wheel's steps and the pin are UI pixels.
    const float range = box.scroll_range().y;
    float wanted = scroll.read().offset.y;
    if (scrolls && !events.empty()) {
      // At scale 2 with a physical range of 400, one notch up from the bottom goes from 200 to 152
      // UI pixels and is stored as 304. Each event starts from the clamped result of the one
      // before.
      ChatScroll view{wanted / scale, pinned.read().value};
      for (const engine::WheelEvent& event : events)
        view = scroll_chat(view.offset, range / scale, event.y);
      if (pinned.read().value != view.pinned) pinned->value = view.pinned;
      // A pinned view takes the range itself, as dividing and multiplying by the scale could miss
      // the bottom by a rounding error.
      wanted = view.pinned ? range : view.offset * scale;
    } else if (pinned.read().value) {
      // The range grows as lines arrive and a pinned view moves with it; an unpinned one keeps its
      // offset.
      wanted = range;
    }
    if (scroll.read().offset.y != wanted) scroll->offset.y = wanted;
  }
  // A closed input always returns to the newest line.
  if (!open && !pinned.read().value) pinned->value = true;
}

void chat_scrollbar_system(
    engine::Query<const engine::PointerState, engine::With<ChatBox>> boxes,
    engine::Query<const engine::LayoutBox, const engine::ScrollPosition, engine::With<ChatLogText>> log_nodes,
    engine::Query<engine::UiNode, const engine::LayoutBox, engine::With<ChatScrollTrack>> tracks,
    engine::Query<engine::UiNode, engine::With<ChatScrollThumb>> thumbs,
    engine::Resource<const HudFlags> flags) {
  const auto log_node = only(log_nodes);
  const auto track = only(tracks);
  const auto thumb = only(thumbs);
  if (!log_node || !track || !thumb) return;
  const auto& [box, scroll] = *log_node;
  const float scale = box.scale > 0.0f ? box.scale : 1.0f;
  const float visible = box.visible_size.y / scale;
  const float content = box.content_size.y / scale;
  const bool shown = flags.read().chat_input && over_box(boxes) && content - visible > CHAT_OVERFLOW_SLACK;
  const auto& [track_node, track_box] = *track;
  set_display(track_node, shown ? engine::Display::Flex : engine::Display::None);
  // A hidden thumb keeps its old height and top; they are worked out again once the track shows.
  if (!shown) return;
  // All lengths go in as UI pixels. While the track's box still has no height the thumb comes back
  // empty, and a later run with a real height corrects it.
  const ChatThumb wanted = chat_thumb(visible, content, scroll.offset.y / scale, track_box.size.y / scale);
  const engine::Mut<engine::UiNode>& node = std::get<0>(*thumb);
  const engine::Val height = engine::Val::px(wanted.height);
  const engine::Val top = engine::Val::px(wanted.top);
  if (!(node.read().height == height) || !(node.read().top == top)) {
    node->height = height;
    node->top = top;
  }
}

}  // namespace client
