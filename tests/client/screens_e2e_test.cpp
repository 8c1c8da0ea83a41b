// The menu screens against the test server as a separate process, driven only by clicks and keys: from the
// title screen through the server choice, account creation, the character list and creation into the game.

#include <string>

#include <gtest/gtest.h>

#include "client/ui/screens/create.hpp"
#include "client/ui/screens/login.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/ui/node.hpp"
#include "screens_fixture.hpp"
#include "test_server_process.hpp"

namespace client {
namespace {

using namespace std::chrono_literals;

#ifdef TOVRANE_TESTSERVER_BINARY

// Walks a single new account from the title screen into the game against a real server process,
// with the networked headless app and the server held side by side in one fixture. Input goes in
// as clicks and typed text through ScreensApp; progress is read back from the app state, the texts
// on screen and the Session resource. The steps build on each other, from account to character to
// selected row, so the ASSERT lines stop the run where the chain breaks. Answers take an unknown
// number of frames, so the waits run frames until a condition holds.
struct ScreensEndToEnd : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(server.listening()) << "the test server did not start";
    address = server.address;
  }
  bool reach(AppState wanted) {
    return app.update_until([&] { return app.state() == wanted; });
  }
  // Matches by prefix because a character's row goes on after the class with its level. The whole
  // caption is returned, since click_text compares texts exactly.
  std::optional<std::string> text_starting(std::string_view prefix) {
    for (const std::string& text : app.texts()) {
      if (text.starts_with(prefix)) return text;
    }
    return std::nullopt;
  }
  engine::Entity field_with(std::string_view placeholder) {
    for (const auto& [entity, field] : app.world().query<engine::Entity, const TextField>()) {
      if (field.placeholder == placeholder) return entity;
    }
    ADD_FAILURE() << "no field " << placeholder;
    return {};
  }
  void fill(std::string_view placeholder, std::string_view text) {
    app.click(field_with(placeholder));
    app.type(text);
  }

  TestServerProcess server;
  std::string address;
  InTempDir dir;
  // The order of the members matters. The app is built after the server and inside the temporary
  // folder, and it is destroyed first, so its connection and files are gone before the folder is
  // left and the server member goes.
  ScreensApp app{AppState::Intro, {}, true};
};

TEST_F(ScreensEndToEnd, FromTheTitleIntoTheGameByClicksAlone) {
  Session& session = app.get<Session>();
  app.frame(2);
  app.click_text("Join Server");
  ASSERT_EQ(app.state(), AppState::JoinServer);

  fill("server ip (e.g. 127.0.0.1)", address);
  app.press_key(engine::KeyCode::Enter);
  ASSERT_TRUE(reach(AppState::Login)) << session.notice;
  EXPECT_EQ(session.server_addr, address);
  app.frame(2);
  EXPECT_TRUE(app.has_text("Server: " + address));

  // The server allows new accounts, so the button shows once its answer is in.
  ASSERT_TRUE(app.update_until([&] {
    const auto button = app.world().query<const engine::UiNode, engine::With<CreateAccountButton>>().single();
    return button && std::get<0>(*button).display == engine::Display::Flex;
  }));
  fill("account name", "Clicker");
  fill("password", "correct horse");
  app.click_text("Create Account");
  ASSERT_TRUE(reach(AppState::Characters)) << session.notice;
  EXPECT_EQ(session.account_name, "Clicker");
  ASSERT_TRUE(app.update_until([&] { return app.has_text("No characters yet \u2014 create one!"); }));

  app.click_text("Create New");
  ASSERT_EQ(app.state(), AppState::CreateCharacter) << session.notice;
  app.frame(2);
  fill("character name", "Bo");
  // "Female" is also a brows option: the body row's button is the one wanted.
  std::optional<engine::Entity> female;
  for (const auto& [entity, button] : app.world().query<engine::Entity, const LookButton>()) {
    if (button.row == LOOK_BODY && button.option == 1) female = entity;
  }
  ASSERT_TRUE(female.has_value());
  app.click(*female);
  app.click_text("Create");
  ASSERT_TRUE(reach(AppState::Characters)) << session.notice;
  // Reaching the state is not enough: the row appears once the list holding the new character has
  // arrived, which may take further frames.
  ASSERT_TRUE(app.update_until([&] { return text_starting("Bo  [Warrior]").has_value(); })) << session.notice;
  ASSERT_EQ(session.characters.size(), 1u);
  EXPECT_EQ(session.characters[0].look.body, "f");

  app.click_text(*text_starting("Bo  [Warrior]"));
  EXPECT_EQ(session.selected, 0u);
  // Here the caption belongs to the character list's button, not to the title screen's button of
  // the same name, and it enters the game with the selected character.
  app.click_text("Join Server");
  ASSERT_TRUE(reach(AppState::Game)) << session.notice;
  EXPECT_EQ(session.character_name, "Bo");
  EXPECT_FALSE(app.get<NetClient>().error().has_value());
}

#endif

}  // namespace
}  // namespace client
