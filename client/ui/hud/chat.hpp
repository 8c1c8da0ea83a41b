#pragma once
// The chat box in the lower left corner: the last lines the server sent, an input line that Enter opens,
// and the log's wheel scrolling with its thumb. Lengths are UI pixels, so the box scrolls alike at every
// window scale.

#include <cstddef>

#include "client/net/net.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/hud_tree.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "client/world/input_state.hpp"
#include "engine/app/system_param.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/events.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

namespace client {

inline constexpr std::size_t CHAT_LINES_SHOWN = 100;
inline constexpr float CHAT_LINE_FONT_SIZE = 13.0f;
inline constexpr float CHAT_WHEEL_STEP = 48.0f;  // UI pixels per wheel notch
inline constexpr float CHAT_PIN_SLACK = 0.5f;    // this close to the bottom counts as at the bottom
inline constexpr float CHAT_THUMB_MIN = 16.0f;

// Where the log's view stands after the wheel: offset and range in UI pixels.
struct ChatScroll {
  float offset = 0.0f;
  bool pinned = true;
};
// One wheel notch's vertical amount `y` (up is positive and moves toward older lines).
ChatScroll scroll_chat(float offset, float range, float y);

// The thumb's height and top inside its track, UI pixels, for a view of `visible` over `content`.
struct ChatThumb {
  float height = 0.0f;
  float top = 0.0f;
};
ChatThumb chat_thumb(float visible, float content, float offset, float track);

// The last lines of the log as text nodes under the log node, oldest first.
void spawn_chat_lines(engine::Deferred& commands, engine::Entity log_node, const ChatLog& log);

// Rebuilds the lines when the log changed (or the log node is new).
void update_chat_log(engine::Deferred commands, engine::Resource<const ChatLog> log,
                     engine::Query<engine::Entity, engine::With<ChatLogText>> log_nodes,
                     engine::Query<engine::Entity, engine::Added<ChatLogText>> new_log_nodes,
                     engine::Query<engine::Entity, engine::With<ChatLine>> lines);

// Enter opens the input line and sends what was typed; Enter on an empty line or Escape closes it, dropping
// the text and the focus.
void chat_input_system(engine::Resource<HudFlags> flags, engine::Resource<TextFocus> focus,
                       engine::Resource<KeyboardCaptured> captured, engine::Resource<NetClient> net,
                       engine::Query<engine::Entity, TextField, engine::UiNode, engine::With<ChatBar>> bars,
                       engine::Query<engine::UiText, engine::With<ChatInputText>> input_texts,
                       engine::Receive<engine::KeyEvent> keys);

// The wheel scrolls the log while the input is open and the pointer is over the box; otherwise the log
// follows its newest line while pinned.
void chat_scroll_system(
    engine::Query<const engine::PointerState, engine::With<ChatBox>> boxes,
    engine::Query<const engine::LayoutBox, engine::ScrollPosition, engine::With<ChatLogText>> log_nodes,
    engine::Resource<const HudFlags> flags, engine::Resource<ChatPinned> pinned,
    engine::Receive<engine::WheelEvent> wheel);

// The track shows while the wheel would scroll an overflowing log; the thumb tells where the view is.
void chat_scrollbar_system(
    engine::Query<const engine::PointerState, engine::With<ChatBox>> boxes,
    engine::Query<const engine::LayoutBox, const engine::ScrollPosition, engine::With<ChatLogText>> log_nodes,
    engine::Query<engine::UiNode, const engine::LayoutBox, engine::With<ChatScrollTrack>> tracks,
    engine::Query<engine::UiNode, engine::With<ChatScrollThumb>> thumbs,
    engine::Resource<const HudFlags> flags);

}  // namespace client
