// The headless client in the test server's world: a chat line comes back from the server under the
// character's name; the pause menu leads back to the character list and, after joining again, out to the
// title screen.

#include <string>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/hud_tree.hpp"
#include "client/ui/hud/pause.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/text.hpp"
#include "engine/window/input_script.hpp"
#include "enter_world.hpp"
#include "request_log.hpp"
#include "test_server_process.hpp"

namespace client {
namespace {

#ifdef TOVRANE_TESTSERVER_BINARY

namespace cm = shared::client_message;
using engine::KeyCode;

// Drives a client it only refers to, so the client must outlive it. The input helpers queue events
// in the script and then run the frames that play them.
struct Player {
  HeadlessClient& client;

  engine::InputScript& script() { return client.get<engine::InputScript>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      client.app.update();
  }
  void tap(KeyCode key) {
    script().press(key).next_frame().release(key);
    frames(2);
  }
  // Queues all characters in one frame. Space has a key code of its own, while other characters
  // travel as the text of an unidentified key, so no keyboard layout is involved.
  void type(const std::string& text) {
    for (const char c : text) {
      if (c == ' ') {
        script().press(KeyCode::Space);
      } else {
        script().press(KeyCode::Unidentified, std::string(1, c));
      }
    }
    script().next_frame();
    frames(1);
  }
  // Counts exact matches, so a line that is shown twice gives 2 and does not pass for 1.
  int lines_reading(const std::string& wanted) {
    int n = 0;
    for (const auto& [text] : client.app.world().query<const engine::UiText, engine::With<ChatLine>>())
      n += text.text == wanted ? 1 : 0;
    return n;
  }
  // A button is known by its caption, the text of its first child. The function returns right
  // after the click: the frames it ran may have taken the menu down, so the query must not go on.
  void click_pause(const std::string& caption) {
    engine::World& world = client.app.world();
    for (const auto& [button, action] : world.query<engine::Entity, const PauseAction>()) {
      const engine::Entity label = world.get<engine::Children>(button)->entities.at(0);
      if (world.get<engine::UiText>(label)->text != caption) continue;
      const engine::LayoutBox& box = *world.get<engine::LayoutBox>(button);
      script()
          .cursor_to(box.position + box.size * 0.5f)
          .press(engine::MouseButton::Left)
          .next_frame()
          .release(engine::MouseButton::Left);
      frames(2);
      return;
    }
    ADD_FAILURE() << "no pause button " << caption;
  }
  // Escape goes to an open chat, window or target before it reaches the menu, so clear those
  // before calling this.
  bool open_pause() {
    tap(KeyCode::Escape);
    frames(2);
    return client.get<HudFlags>().pause;
  }
};

TEST(HudChatEndToEnd, ChatComesBackAndThePauseMenuLeavesTheWorldAndLogsOut) {
  TestServerProcess server({}, true);
  ASSERT_TRUE(server.listening()) << "the test server did not start";
  RequestLog requests{server, {}};
  HeadlessClient client(generated_assets_config());
  // An empty string from enter_world means success; other text is printed by the assertion as the
  // reason.
  ASSERT_EQ(enter_world(client, server.address, "chatter", "Talker"), "");
  Player player{client};
  player.frames(2);

  player.tap(KeyCode::Enter);
  ASSERT_TRUE(client.get<HudFlags>().chat_input);
  player.type("hello there");
  player.tap(KeyCode::Enter);
  ASSERT_TRUE(client.update_until([&] { return player.lines_reading("Talker: hello there") == 1; }))
      << "the line never came back";
  player.tap(KeyCode::Enter);  // the empty line closes the chat
  ASSERT_FALSE(client.get<HudFlags>().chat_input);

  ASSERT_TRUE(player.open_pause());
  player.click_pause("Characters");
  ASSERT_TRUE(client.update_until([&] { return client.state() == AppState::Characters; }));
  // Leaving is announced to the server once, and both the log and its line entities are gone, so
  // nothing carries over into the next stay.
  EXPECT_EQ(requests.await("LeaveWorld", 1), 1);
  EXPECT_TRUE(client.get<ChatLog>().entries.empty());
  const std::size_t lines_left = client.app.world().query<engine::Entity, engine::With<ChatLine>>().count();
  EXPECT_EQ(lines_left, 0u);

  // The connection outlives the stay in the world, so choosing the character again is enough and
  // no new login is needed.
  client.get<NetClient>().send(cm::SelectCharacter{"Talker"});
  ASSERT_TRUE(client.update_until([&] { return client.state() == AppState::Game; }));
  // The new stay starts from an empty log; the server's history, if it sends one, shows once.
  player.frames(30);
  EXPECT_LE(player.lines_reading("Talker: hello there"), 1);

  ASSERT_TRUE(player.open_pause());
  player.click_pause("Log Out");
  ASSERT_TRUE(client.update_until([&] { return client.state() == AppState::Intro; }));
  EXPECT_FALSE(client.get<NetClient>().connected());
  EXPECT_EQ(requests.await("Disconnect", 1), 1);
}

#endif

}  // namespace
}  // namespace client
