/*
 * Checks the chat of the HUD by playing keys, text and wheel notches into a headless client and
 * reading back the log, the input bar and the scroll state. Log tests write ChatLog entries
 * directly and run frames until the line entities follow. Input tests go through the script, and
 * those that look at messages need the connected peer. The scroll rules are checked first as plain
 * functions with exact numbers, then in a laid out log at two window scales.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/ui/hud/chat.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/hud_tree.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "client/world/input_state.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/window/window.hpp"
#include "hud_game.hpp"

namespace client {
namespace {

namespace cm = shared::client_message;
using engine::KeyCode;

// Entries count from 1, so the text of a shown line tells which entry it came from.
std::vector<shared::ChatEntry> numbered_lines(int count) {
  std::vector<shared::ChatEntry> lines;
  for (int i = 1; i <= count; ++i)
    lines.push_back(shared::ChatEntry{"Ann", fmt::format("line {}", i), i});
  return lines;
}

// Enters the game while it is constructed, so a test starts with the HUD built and laid out. With
// connect set to false there is no peer, and sent() stays empty.
struct ChatGame : HudGame {
  explicit ChatGame(bool connect = true) : HudGame(connect) { enter_game(); }

  // Follows the child order of the log, which is the order on screen, and skips children that are
  // not chat lines. A log without a Children component counts as empty.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    const auto* children = app.world().get<engine::Children>(one<ChatLogText>());
    if (!children) return out;
    for (const engine::Entity child : children->entities) {
      if (app.world().has<ChatLine>(child)) out.push_back(app.world().get<engine::UiText>(child)->text);
    }
    return out;
  }
  // This is the text as drawn, with the placeholder or the trailing caret; bar().value holds only
  // what was typed.
  std::string input_text() { return app.world().get<engine::UiText>(one<ChatInputText>())->text; }
  const TextField& bar() { return *app.world().get<TextField>(one<ChatBar>()); }
  bool bar_shown() {
    return app.world().get<engine::UiNode>(one<ChatBar>())->display == engine::Display::Flex;
  }
  bool open() { return get<HudFlags>().chat_input; }
};

// With 150 entries the first shown is 150 - 100 + 1 = 51. The following round with 3 entries also
// proves that lines of the longer log are removed.
TEST(HudChatLog, ShowsTheLastHundredLinesAsSenderAndText) {
  ChatGame game(false);
  for (const int count : {150, 3}) {
    SCOPED_TRACE(count);
    game.get<ChatLog>().entries = numbered_lines(count);
    game.frame(2);
    const auto lines = game.lines();
    const std::size_t shown = count > 100 ? 100u : static_cast<std::size_t>(count);
    ASSERT_EQ(lines.size(), shown);
    EXPECT_EQ(lines.front(), fmt::format("Ann: line {}", count - static_cast<int>(shown) + 1));
    EXPECT_EQ(lines.back(), fmt::format("Ann: line {}", count));
  }
  for (const auto& [text] : game.app.world().query<const engine::UiText, engine::With<ChatLine>>()) {
    EXPECT_EQ(text.font_size, 13.0f);
    EXPECT_EQ(text.color, glm::vec4(0.95f, 0.95f, 0.95f, 0.9f));
  }
}

TEST(HudChatInput, OpensSendsAndClosesAndEveryCloseFreesTheKeyboard) {
  ChatGame game;
  // Takes away what entering the game sent, so that the next read holds only the messages of this
  // test.
  game.sent();
  game.tap(KeyCode::Enter);
  EXPECT_TRUE(game.open());
  EXPECT_TRUE(game.bar_shown());
  EXPECT_EQ(game.input_text(), "Say something...");
  EXPECT_TRUE(game.get<KeyboardCaptured>().value);
  EXPECT_EQ(game.get<TextFocus>().field, game.one<ChatBar>());

  game.type("hi there");
  EXPECT_EQ(game.input_text(), "hi there_");
  game.tap(KeyCode::Enter);
  EXPECT_TRUE(game.open()) << "the line stays open for the next one";
  EXPECT_EQ(game.bar().value, "");
  EXPECT_EQ(game.input_text(), "Say something...");
  // Kept in a variable because reading takes the messages from the peer; a second call would not
  // return them again.
  const auto sent = game.sent();
  ASSERT_EQ(game.sent_count<cm::Chat>(sent), 1u);
  for (const shared::ClientMessage& message : sent) {
    if (std::holds_alternative<cm::Chat>(message)) {
      EXPECT_EQ(std::get<cm::Chat>(message).text, "hi there");
    }
  }
  EXPECT_TRUE(game.lines().empty()) << "the log shows only what the server sends back";

  // Enter on the empty line and Escape over typed text both close, drop the text and the focus.
  for (const bool by_escape : {false, true}) {
    SCOPED_TRACE(by_escape);
    // The bar is still open from the sent line in the first round; the second round has to open it
    // again.
    if (!game.open()) game.tap(KeyCode::Enter);
    if (by_escape) game.type("draft");
    game.tap(by_escape ? KeyCode::Escape : KeyCode::Enter);
    EXPECT_FALSE(game.open());
    EXPECT_FALSE(game.bar_shown());
    EXPECT_EQ(game.bar().value, "");
    EXPECT_FALSE(game.get<TextFocus>().field.has_value());
    EXPECT_FALSE(game.get<KeyboardCaptured>().value);
    // Later keys move the character instead of landing in the hidden bar.
    game.script().press(KeyCode::W);
    // With the focus released, W reaches the movement input in the same frame in which it is
    // pressed.
    game.frame();
    EXPECT_NE(game.get<MoveInput>().dir, glm::vec2(0.0f));
    EXPECT_EQ(game.bar().value, "");
    game.script().release(KeyCode::W);
    game.frame(2);
  }
  EXPECT_EQ(game.sent_count<cm::Chat>(game.sent()), 0u);
}

// The press opens the bar, and the repeat then acts as Enter on an empty line, which closes it.
// The release in the third frame must not open it again.
TEST(HudChatInput, HoldingEnterOpensThenTheFirstRepeatCloses) {
  ChatGame game(false);
  game.script()
      .press(KeyCode::Enter)
      .next_frame()
      .repeat(KeyCode::Enter)
      .next_frame()
      .release(KeyCode::Enter);
  game.frame();
  EXPECT_TRUE(game.open());
  game.frame();
  EXPECT_FALSE(game.open());
  game.frame();
  EXPECT_FALSE(game.open());
}

// The 121st byte is dropped while the first 120 stay, so an overlong line is cut and not refused.
TEST(HudChatInput, KeepsAtMost120Bytes) {
  ChatGame game(false);
  game.tap(KeyCode::Enter);
  game.type(std::string(121, 'x'));
  EXPECT_EQ(game.bar().value, std::string(120, 'x'));
}

// The thumb's height is track * view / content, 212 * 220 / 440 = 106, held between 16 and the
// track's length. Its top is the scrolled share of the free track: offset 110 of a range of 220
// gives 0.5 * (212 - 106) = 53.
TEST(HudChatScroll, WheelStepsPinAndThumbInUiPixels) {
  EXPECT_EQ(chat_thumb(220.0f, 440.0f, 0.0f, 212.0f).height, 106.0f) << "a log twice the box: half the track";
  EXPECT_EQ(chat_thumb(220.0f, 440.0f, 220.0f, 212.0f).top, 106.0f);
  EXPECT_EQ(chat_thumb(220.0f, 440.0f, 110.0f, 212.0f).top, 53.0f);
  EXPECT_EQ(chat_thumb(10.0f, 100000.0f, 0.0f, 212.0f).height, 16.0f);
  EXPECT_EQ(chat_thumb(220.0f, 200.0f, 0.0f, 212.0f).height, 212.0f);
  EXPECT_EQ(chat_thumb(220.0f, 440.0f, 900.0f, 212.0f).top, 106.0f) << "position limited to 1";

  // A positive notch goes up by 48, so 300 becomes 252 and the view is no longer pinned. Within
  // half a pixel of the end it counts as pinned: 299.5 does, 299.4 does not. Five notches up from
  // 10 stop at 0.
  const ChatScroll up = scroll_chat(300.0f, 300.0f, 1.0f);
  EXPECT_EQ(up.offset, 252.0f);
  EXPECT_FALSE(up.pinned);
  const ChatScroll down = scroll_chat(252.0f, 300.0f, -1.0f);
  EXPECT_EQ(down.offset, 300.0f);
  EXPECT_TRUE(down.pinned);
  EXPECT_TRUE(scroll_chat(299.5f, 300.0f, 0.0f).pinned);
  EXPECT_FALSE(scroll_chat(299.4f, 300.0f, 0.0f).pinned);
  EXPECT_EQ(scroll_chat(10.0f, 300.0f, 5.0f).offset, 0.0f);
}

// At window scale 1 and 2 a notch moves the view by the same 48 UI pixels.
TEST(HudChatScroll, TheWheelScrollsOnlyAnOpenLogUnderThePointerAlikeAtEveryScale) {
  for (const float window_scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(window_scale);
    HudGame game(false);
    // Set before entering the game, so that the HUD is laid out at this scale from the start.
    game.get<engine::Window>().resolution.scale_factor_override = window_scale;
    game.enter_game();
    game.get<ChatLog>().entries = numbered_lines(30);
    game.frame(3);
    const engine::Entity log = game.one<ChatLogText>();
    // Read anew on each call, because a later frame can lay the log out again with another size.
    const auto box = [&] { return *game.app.world().get<engine::LayoutBox>(log); };
    // Dividing by the box's scale turns the stored offset into UI pixels, the unit in which a
    // notch is 48.
    const auto offset = [&] {
      return game.app.world().get<engine::ScrollPosition>(log)->offset.y / box().scale;
    };
    const auto range = [&] { return box().scroll_range().y / box().scale; };
    const auto track_shown = [&] {
      return game.app.world().get<engine::UiNode>(game.one<ChatScrollTrack>())->display ==
             engine::Display::Flex;
    };
    EXPECT_NEAR(box().scale, 1.3f * window_scale, 1e-5f);
    ASSERT_GT(range(), 100.0f) << "30 lines overflow the box";
    EXPECT_NEAR(offset(), range(), 1e-3f) << "the newest line is shown";

    // Closed input: the wheel is dropped over the box.
    const glm::vec2 over = game.centre_of(game.one<ChatBox>());
    game.script().cursor_to(over).wheel(1.0f);
    game.frame(2);
    EXPECT_NEAR(offset(), range(), 1e-3f);
    EXPECT_TRUE(game.get<ChatPinned>().value);
    EXPECT_FALSE(track_shown());

    game.tap(KeyCode::Enter);
    game.frame();
    EXPECT_TRUE(track_shown()) << "hovered, open and overflowing";
    game.script().wheel(1.0f);
    game.frame(2);
    EXPECT_NEAR(offset(), range() - 48.0f, 1e-3f);
    EXPECT_FALSE(game.get<ChatPinned>().value);
    // The thumb tells where the view stands, in the 212 px track.
    const engine::UiNode& thumb = *game.app.world().get<engine::UiNode>(game.one<ChatScrollThumb>());
    const ChatThumb wanted =
        chat_thumb(box().visible_size.y / box().scale, box().content_size.y / box().scale, offset(), 212.0f);
    EXPECT_NEAR(thumb.height.value, wanted.height, 1e-3f);
    EXPECT_NEAR(thumb.top.value, wanted.top, 1e-3f);
    EXPECT_GE(thumb.height.value, 16.0f);
    EXPECT_LT(thumb.top.value + thumb.height.value, 212.0f);

    // A new line while unpinned leaves the view where it is.
    const float held = offset();
    game.get<ChatLog>().entries = numbered_lines(31);
    game.frame(3);
    EXPECT_NEAR(offset(), held, 1e-3f);

    // The new line made the log longer, so two notches reach the bottom again.
    game.script().wheel(-1.0f);
    game.frame(2);
    // One notch down from 48 above the old end arrives at the old end, which is now short of the
    // new one by the added line.
    EXPECT_FALSE(game.get<ChatPinned>().value);
    game.script().wheel(-1.0f);
    game.frame(2);
    EXPECT_TRUE(game.get<ChatPinned>().value) << "back at the bottom";
    EXPECT_NEAR(offset(), range(), 1e-3f);

    // Open, but the pointer elsewhere: dropped.
    game.script().cursor_to({1800.0f * window_scale / 2.0f, 100.0f}).wheel(1.0f);
    game.frame(2);
    EXPECT_NEAR(offset(), range(), 1e-3f);
    EXPECT_FALSE(track_shown());

    // Scrolled up, then closed: the next frames follow the newest line again.
    game.script().cursor_to(over).wheel(2.0f);
    game.frame(2);
    EXPECT_FALSE(game.get<ChatPinned>().value);
    // Closing the chat pins the view again, though the wheel had just moved it off the bottom.
    game.tap(KeyCode::Escape);
    game.frame(2);
    EXPECT_TRUE(game.get<ChatPinned>().value);
    EXPECT_NEAR(offset(), range(), 1e-3f);
  }
}

}  // namespace
}  // namespace client
