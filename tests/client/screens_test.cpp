// The menu screens through their real systems on a headless app: layouts, the server choice's address rules,
// login, the character list, character creation, settings, account management and the password dialog.

#include <algorithm>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/ui/screens/accounts.hpp"
#include "client/ui/screens/characters.hpp"
#include "client/ui/screens/create.hpp"
#include "client/ui/screens/join.hpp"
#include "client/ui/screens/login.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/screens/password.hpp"
#include "client/ui/screens/settings.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/exit_request.hpp"
#include "engine/log/field.hpp"
#include "engine/log/layer.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "log_lines.hpp"
#include "screens_fixture.hpp"

namespace client {
namespace {

namespace cm = shared::client_message;
using shared::ClientMessage;

// Drives the menu screens one by one and checks what they show, what they write to Session,
// Options and HudFlags, and which messages they send. Table tests build a fresh folder and app for
// each case or share one screen, while the fixtures based on Screen connect the app's NetClient to
// a listener in the same process. Those apps run without the poll and dispatch systems, so a test
// plays the server's answer by writing to the resources and running frames. What was sent is read
// through peer.received(), which takes messages off the stream, so a later call sees just the
// newer ones.
shared::CharacterSummary character(std::string name, std::string class_name, uint32_t level) {
  shared::CharacterSummary summary;
  summary.name = std::move(name);
  summary.class_name = std::move(class_name);
  summary.level = level;
  return summary;
}

// A screen test with a connected listener that sees what the screens send.
struct Screen : ::testing::Test {
  // Looks a field up by its placeholder, which stays in the component whatever has been typed, so
  // the same call finds the field again when a test reads its value. Without a match the test is
  // marked as failed and an empty entity comes back.
  engine::Entity field_with(std::string_view placeholder) {
    for (const auto& [entity, field] : app.world().query<engine::Entity, const TextField>()) {
      if (field.placeholder == placeholder) return entity;
    }
    ADD_FAILURE() << "no field " << placeholder;
    return {};
  }
  // The click has to come first, because typed letters go to the field that has focus.
  void fill(std::string_view placeholder, std::string_view text) {
    app.click(field_with(placeholder));
    app.type(text);
  }
  Session& session() { return app.get<Session>(); }

  InTempDir dir;
  ScreensApp app;
  // Declared last because its constructor connects the app's NetClient and waits for the link, so
  // the app must exist by then. The folder comes before both, so that an options file written by a
  // screen lands there and not in the directory the tests were started from.
  Peer peer{app.get<NetClient>()};
};

TEST(ScreenLayout, EachScreenShowsItsTexts) {
  struct Case {
    AppState state;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {AppState::Intro, {"TovraneGame", "Join Server", "Info", "Settings", "Quit Game"}},
      {AppState::JoinServer,
       {"Join Server", "play.tovrane.invalid", "Local Server", "server ip (e.g. 127.0.0.1)", "Connect",
        "Back"}},
      {AppState::Login,
       {"Login", "Server: 10.0.0.7:25000", "account name", "Remember Name", "password", "Create Account",
        "Back"}},
      {AppState::Settings,
       {"Settings", "Fullscreen: Off", "VSync: Off", "-", "Frame Limit: 240", "+", "Back"}},
      {AppState::Characters,
       {"Characters", "Characters: 0/4", "No characters yet \u2014 create one!", "Join Server", "Create New",
        "Delete Selected", "Password", "Back"}},
      {AppState::CreateCharacter,
       {"Create Character",
        "Characters: 0/4",
        "character name",
        "Class:",
        "Warrior",
        "Rogue",
        "Priest",
        "Body:",
        "Male",
        "Female",
        "Hair:",
        "Bald",
        "Long",
        "Buns",
        "Buzzed",
        "Buzzed F",
        "Parted",
        "Brows:",
        "None",
        "Regular",
        "Beard:",
        "Beard",
        "Skin:",
        "Hair col:",
        "Create",
        "Back"}},
      {AppState::Accounts,
       {"Manage Accounts", "New account:", "account name", "password", "Create Account", "Back"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(state_name(c.state)));
    InTempDir dir;
    ScreensApp app;
    app.get<Session>().server_addr = "10.0.0.7:25000";
    app.get<Session>().max_characters = 4;
    app.get<Session>().is_admin = true;
    app.get<Session>().revision = 1;  // as after a login
    app.enter(c.state);
    ASSERT_EQ(app.state(), c.state);
    for (const std::string& text : c.texts)
      EXPECT_TRUE(app.has_text(text)) << text;
  }
}

TEST(ScreenLayout, EachKindOfButtonKeepsItsSizeCaptionAndCorners) {
  struct Case {
    AppState state;
    bool dialog_open;
    std::string caption;
    glm::vec2 size;
    float font_size;
    bool rounded;
    bool hovers;  // takes the hover colours
  };
  const Case cases[] = {
      {AppState::Intro, false, "Quit Game", {240.0f, 64.0f}, 22.0f, true, true},
      {AppState::Settings, false, "+", {48.0f, 48.0f}, 22.0f, false, true},
      {AppState::Characters, false, "Delete Selected", {170.0f, 48.0f}, 18.0f, true, true},
      {AppState::Characters, true, "Cancel", {220.0f, 40.0f}, 16.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    InTempDir dir;
    ScreensApp app;
    // The dialog's flag is set before the state is entered, so the "Cancel" case finds the
    // password dialog open over the character list. The other cases leave it closed.
    app.get<HudFlags>().pw_change = c.dialog_open;
    app.enter(c.state);
    const std::optional<engine::Entity> caption = app.text_node(c.caption);
    ASSERT_TRUE(caption.has_value());
    EXPECT_EQ(app.world().get<engine::UiText>(*caption)->font_size, c.font_size);
    const engine::Entity button = app.interactive(*caption);
    // interactive() climbs from the caption to the nearest node with a pointer state and hands the
    // caption itself back when there is none. Getting the same entity therefore means that no
    // button surrounds the text.
    ASSERT_NE(button, *caption);
    EXPECT_EQ(app.world().get<engine::LayoutBox>(button)->size, c.size);
    const auto* corners = app.world().get<engine::BorderRadius>(button);
    // A square button has no BorderRadius component at all, so a null pointer is the expected
    // result for "+". The radius is compared just where the component exists.
    EXPECT_EQ(corners != nullptr, c.rounded);
    if (corners) {
      EXPECT_EQ(*corners, engine::BorderRadius::all(6.0f));
    }
    // The MenuButton component stands for the hover colours here: the dialog's "Cancel" can be
    // clicked but must not carry it.
    EXPECT_EQ(app.world().has<MenuButton>(button), c.hovers);
  }
}

TEST(ScreenLayout, TheNoticeLineShowsTheSessionNoticeFromItsFirstFrame) {
  InTempDir dir;
  ScreensApp app;
  // Set before the screen exists, so the line has to pick up a notice that was already there. The
  // second notice further down checks that a line already on screen follows the session within one
  // frame.
  app.get<Session>().notice = "Disconnected: connect lost";
  app.enter(AppState::JoinServer);
  const auto notice = app.world().query<const engine::UiText, engine::With<NoticeText>>().single();
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(std::get<0>(*notice).text, "Disconnected: connect lost");
  EXPECT_EQ(std::get<0>(*notice).color, NOTICE_COLOUR);
  app.get<Session>().notice = "Connecting...";
  app.frame();
  EXPECT_TRUE(app.has_text("Connecting..."));
}

TEST(ScreenLayout, LeavingAScreenRemovesItsWholeTree) {
  InTempDir dir;
  ScreensApp app;
  app.enter(AppState::JoinServer);
  EXPECT_TRUE(app.has_text("Local Server"));
  app.enter(AppState::Intro);
  EXPECT_FALSE(app.has_text("Local Server"));
  // One root must remain, the title screen's own. A count of two would mean that the tree of the
  // screen just left is still there, even if the text checked above had gone.
  EXPECT_EQ((app.world().query<engine::Entity, engine::With<MenuRoot>>().count()), 1u);
}

TEST(JoinServerAddress, EmptyMeansLocalAndABareHostGetsTheDefaultPort) {
  struct Case {
    std::string typed;
    std::string address;
  };
  const Case cases[] = {
      {"", "127.0.0.1:25000"},
      {"example.org", "example.org:25000"},
      {"example.org:7000", "example.org:7000"},
      {"host:", "host:"},  // used as typed: the connect step reports the missing port
      {"10.1.2.3", "10.1.2.3:25000"},
  };
  // The colon makes the difference: "example.org" becomes "example.org:25000", while
  // "example.org:7000" and even "host:" come back unchanged.
  for (const Case& c : cases)
    EXPECT_EQ(typed_address(c.typed), c.address) << c.typed;
}

// Unlike the app in the next test, this one runs the poll and dispatch systems, so a connection
// attempt can succeed or fail and the screen reacts to the outcome.
struct JoinServer : ::testing::Test {
  void SetUp() override { app.enter(AppState::JoinServer); }
  InTempDir dir;
  ScreensApp app{AppState::Intro, {}, true};
};

TEST(JoinServerScreen, EachButtonAndEnterConnectToTheirAddress) {
  InTempDir dir;
  ScreensApp app;  // nothing polls the connection here, so no attempt ever completes
  app.get<PublicServer>().host = "public.example";
  app.enter(AppState::JoinServer);
  EXPECT_TRUE(app.has_text("public.example")) << "the host name is the caption";
  struct Case {
    std::string typed;   // into the field first
    const char* button;  // none: Enter
    std::string address;
  };
  // The cases share one screen, so their order matters. The first three run with an empty field,
  // the fourth types an address, and the last finds that address still in the field although the
  // focus has gone.
  const Case cases[] = {
      {"", nullptr, "127.0.0.1:25000"},
      {"", "Local Server", "127.0.0.1:25000"},
      {"", "public.example", "public.example:25000"},
      {"nosuch.invalid:7000", "Connect", "nosuch.invalid:7000"},
      {"", nullptr, "nosuch.invalid:7000"},  // Enter without clicking into the field
  };
  for (const Case& c : cases) {
    // Address and notice are emptied before each case; otherwise the values left by the case
    // before could satisfy the checks even if the button did nothing.
    app.get<Session>().server_addr.clear();
    app.get<Session>().notice.clear();
    if (!c.typed.empty()) {
      const auto ip = app.world().query<engine::Entity, engine::With<IpField>>().single();
      ASSERT_TRUE(ip.has_value());
      app.click(std::get<0>(*ip));
      app.type(c.typed);
      app.click_text("Join Server");  // the title: takes the focus away
    }
    if (c.button) {
      app.click_text(c.button);
    } else {
      app.press_key(engine::KeyCode::Enter);
    }
    EXPECT_EQ(app.get<Session>().server_addr, c.address);
    EXPECT_EQ(app.get<Session>().notice, "Connecting...");
    EXPECT_TRUE(app.get<NetClient>().connecting());
  }
}

TEST_F(JoinServer, ConnectedMovesOnToLoginAndAFailureIsShownAsConnectionFailed) {
  {
    // A port nobody listens on any more: refused at once.
    std::optional<LoopbackListener> closed(std::in_place);
    const std::string address = closed->address();
    // The address was copied out first because the port is known just from the live listener.
    // Destroying the listener is what makes the attempt below fail.
    closed.reset();
    connect_to(app.get<NetClient>(), app.get<Session>(), address);
    EXPECT_EQ(app.get<Session>().notice, "Connecting...");
    // connect_to sets "Connecting..." at once, so a change of the notice is the sign that the
    // attempt has ended. Only the start of the new text is checked, since the reason after it
    // comes from the system.
    ASSERT_TRUE(app.update_until([&] { return app.get<Session>().notice != "Connecting..."; }));
    EXPECT_TRUE(app.get<Session>().notice.starts_with("Connection failed: ")) << app.get<Session>().notice;
    EXPECT_EQ(app.state(), AppState::JoinServer);
  }
  LoopbackListener listener;
  // The same app and client connect again after the failure, so this also checks that a refused
  // attempt leaves the client usable.
  connect_to(app.get<NetClient>(), app.get<Session>(), listener.address());
  ASSERT_TRUE(app.update_until([&] { return app.state() == AppState::Login; }));
  EXPECT_EQ(app.get<Session>().server_addr, listener.address());
}

TEST_F(JoinServer, BackWhileConnectingAbortsTheAttempt) {
  LoopbackListener listener;
  // The attempt must still be under way when Back is clicked, however quickly the loopback answers.
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  // The hook holds up the address lookup until the promise is fulfilled, which keeps the attempt
  // open during the click. The lookup must run on another thread than the test's, or the wait
  // would block the very code that ends it. The shared future is captured by value, so the lambda
  // can be copied and does not depend on the local variable.
  app.get<NetClient>().hooks().resolve = [released](const std::string& address) {
    released.wait();
    return shared::net::resolve_address(address);
  };
  connect_to(app.get<NetClient>(), app.get<Session>(), listener.address());
  app.click_text("Back");
  EXPECT_EQ(app.state(), AppState::Intro);
  EXPECT_FALSE(app.get<NetClient>().connecting());
  // The lookup is let go after the attempt was aborted, and the 20 frames give its late result a
  // chance to arrive. It must not turn into a connection now that the player is back on the title
  // screen.
  release.set_value();
  app.frame(20);
  EXPECT_FALSE(app.get<NetClient>().connected());
}

struct LoginScreen : Screen {
  void SetUp() override { app.enter(AppState::Login); }
  // Reads the file from the working folder anew on each call, so a test sees the latest save. An
  // absent file gives nullopt, which keeps "not written" apart from "written but empty".
  std::optional<std::string> options_file() {
    std::ifstream in(OPTIONS_FILE.data());
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Quick typing: the last letters and a click on something else arrive in the same frame. Every letter stays
// in the field that had focus when it was typed; letters after the click go to the newly focused field.
TEST_F(LoginScreen, TypingThenAClickInOneFrameKeepsEveryCharacter) {
  struct Case {
    const char* clicked;  // a field's placeholder, or a button's caption
    bool is_field;
    const char* typed_after;  // after a click on a button, nothing is focused: dropped
    const char* account;
    const char* password;
  };
  const Case cases[] = {
      {"password", true, "", "Kara Vel", ""},
      {"password", true, "x", "Kara Vel", "x"},
      {"Remember Name", false, "", "Kara Vel", ""},
      {"Remember Name", false, "x", "Kara Vel", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicked);
    app.enter(AppState::Intro);  // a fresh login screen with empty fields
    app.enter(AppState::Login);
    fill("account name", "Kara V");
    const engine::Entity target =
        c.is_field ? field_with(c.clicked) : app.interactive(*app.text_node(c.clicked));
    // click() and type() run frames of their own, which would spread the input out. The position
    // is therefore taken here, and the letters and the press are queued by hand so that they land
    // in one frame; next_frame() then puts the release into the following one.
    const auto* box = app.world().get<engine::LayoutBox>(target);
    ASSERT_NE(box, nullptr);
    // The field already holds "Kara V", so these two letters complete "Kara Vel". An "x" queued
    // after the press then goes to the password when that field was clicked, and is dropped when
    // "Remember Name" was clicked.
    for (const char letter : std::string_view("el")) {
      app.script().press(engine::KeyCode::Unidentified, std::string(1, letter));
    }
    app.script().cursor_to(box->position + box->size * 0.5f).press(engine::MouseButton::Left);
    for (const char letter : std::string_view(c.typed_after)) {
      app.script().press(engine::KeyCode::Unidentified, std::string(1, letter));
    }
    app.script().next_frame().release(engine::MouseButton::Left);
    app.frame(2);
    EXPECT_EQ(app.world().get<TextField>(field_with("account name"))->value, c.account);
    EXPECT_EQ(app.world().get<TextField>(field_with("password"))->value, c.password);
  }
}

TEST_F(LoginScreen, LoginSendsTheTypedNameAndPasswordAndStoresTheName) {
  fill("account name", "ann");
  fill("password", "s3cret");
  app.click_text("Login");
  const auto sent = peer.received();
  ASSERT_EQ(sent.size(), 1u);
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  EXPECT_TRUE((sent[0] == ClientMessage{cm::Login{.account_name = "ann", .password = {"s3cret"}}}));
  EXPECT_EQ(session().account_name, "ann");
  EXPECT_FALSE(options_file().has_value()) << "remember off: the options file is not written";

  // Enter logs in from whichever field has focus.
  app.press_key(engine::KeyCode::Enter);
  // The first login was already taken off the stream, so one message here is the one sent by
  // Enter. A count of two would mean that the key logged in twice.
  EXPECT_EQ(peer.received().size(), 1u);
}

TEST_F(LoginScreen, AnEmptyNameSendsNothing) {
  fill("password", "pw");
  app.click_text("Login");
  app.press_key(engine::KeyCode::Enter);
  EXPECT_TRUE(peer.received().empty());
  // An empty name is passed over in silence here, whereas the account screen answers missing input
  // with a notice.
  EXPECT_TRUE(session().notice.empty());
}

TEST_F(LoginScreen, RememberedNameIsSavedAtLoginAndForgottenWhenTurnedOff) {
  app.click_text("Remember Name");
  EXPECT_TRUE(app.get<Options>().remember_name);
  fill("account name", "bob");
  app.click_text("Login");
  EXPECT_EQ(app.get<Options>().saved_name, "bob");
  ASSERT_TRUE(options_file().has_value());
  // The file is searched as plain text, so the spacing after the colon is part of what is checked.
  // The ASSERT before it guards the dereference.
  EXPECT_NE(options_file()->find("\"saved_name\": \"bob\""), std::string::npos);

  // A new visit opens pre-filled with the dot shown.
  app.enter(AppState::Intro);
  app.enter(AppState::Login);
  EXPECT_EQ(app.world().get<TextField>(field_with("account name"))->value, "bob");
  const auto dot = app.world().query<const engine::UiNode, engine::With<RememberDot>>().single();
  ASSERT_TRUE(dot.has_value());
  EXPECT_EQ(std::get<0>(*dot).display, engine::Display::Flex);

  // Turning the option off takes effect at once, without another login: the saved name is emptied
  // and the file rewritten. Otherwise the old name would still be on disk and come back at the
  // next visit.
  app.click_text("Remember Name");
  EXPECT_FALSE(app.get<Options>().remember_name);
  EXPECT_EQ(app.get<Options>().saved_name, "");
  EXPECT_EQ(
      std::get<0>(*app.world().query<const engine::UiNode, engine::With<RememberDot>>().single()).display,
      engine::Display::None);
  EXPECT_NE(options_file()->find("\"remember_name\": false"), std::string::npos);
  app.enter(AppState::Intro);
  app.enter(AppState::Login);
  EXPECT_EQ(app.world().get<TextField>(field_with("account name"))->value, "");
}

TEST_F(LoginScreen, CreateAccountIsShownOnlyWhileCreationIsOpen) {
  // Looks the node up afresh on each call, so it reports the current value. The button stays in
  // the tree while it is hidden and just its display mode changes, which is why the result can be
  // dereferenced before creation is open.
  const auto display = [&] {
    return std::get<0>(*app.world().query<const engine::UiNode, engine::With<CreateAccountButton>>().single())
        .display;
  };
  EXPECT_EQ(display(), engine::Display::None);
  // Plays the server's word that new accounts are allowed. The screen has to follow while it is
  // open, without being entered again.
  session().account_creation_open = true;
  app.frame();
  EXPECT_EQ(display(), engine::Display::Flex);

  fill("account name", "cat");
  fill("password", "pw");
  app.frame();
  app.click_text("Create Account");
  const auto sent = peer.received();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE((sent[0] == ClientMessage{cm::CreateAccount{.account_name = "cat", .password = {"pw"}}}));
  EXPECT_EQ(session().account_name, "cat");
}

TEST_F(LoginScreen, BackSendsDisconnectThenClosesAndReturnsToTheServerChoice) {
  app.click_text("Back");
  EXPECT_EQ(app.state(), AppState::JoinServer);
  EXPECT_FALSE(app.get<NetClient>().connected());
  // Read after the client has closed its end. The message can still be here only because it was
  // sent before the close, and sees_close() then finds the end of the stream behind it.
  const auto sent = peer.received();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<cm::Disconnect>(sent[0]));
  EXPECT_TRUE(peer.peer->sees_close());
}

// Passwords never reach the log, whatever the screens do with them.
TEST_F(LoginScreen, NoPasswordIsEverLogged) {
  // The logger and the test share ownership of the layer, so the collected lines can still be read
  // once the logger has let go of it.
  auto layer = std::make_shared<LogLines>();
  engine::log::add_layer(layer);
  fill("account name", "ann");
  fill("password", "hunter2pw");
  app.click_text("Login");
  // Opened by hand so that the "Create Account" button shows and its path, which also handles the
  // password, is covered by the log check.
  session().account_creation_open = true;
  app.frame();
  app.click_text("Create Account");
  app.enter(AppState::Characters);
  app.click_text("Password");
  fill("current password", "hunter2pw");
  fill("new password", "newhunter3");
  app.click_text("Submit");
  // Taken out before the checks, so the collected lines stay as they are while being read and the
  // layer does not run on into later tests.
  engine::log::clear_layers();
  for (const std::string& line : layer->lines) {
    EXPECT_EQ(line.find("hunter2pw"), std::string::npos) << line;
    EXPECT_EQ(line.find("newhunter3"), std::string::npos) << line;
  }
  // Both passwords contain "hunter", so one search finds either of them, and also a part of one,
  // among the texts on screen.
  for (const std::string& text : app.texts())
    EXPECT_EQ(text.find("hunter"), std::string::npos) << text;
}

struct CharactersScreen : Screen {
  void SetUp() override {
    session().characters = {character("Ann", "Warrior", 3), character("Bo", "Rogue", 1)};
    session().max_characters = 4;
    session().revision = 1;
    app.enter(AppState::Characters);
    app.frame();
    // Entering the screen asks the server for the list. Reading that request here leaves the
    // stream empty, so the tests can count just their own messages; at(0) throws, and so fails the
    // test, when nothing was sent.
    EXPECT_TRUE(std::holds_alternative<cm::ListCharacters>(peer.received().at(0)));
  }
  // A missing row gives a colour of -1 in each channel, which matches none of the real colours, so
  // the comparison in the test fails instead of passing by chance.
  glm::vec4 row_colour(std::size_t index) {
    for (const auto& [row, background] :
         app.world().query<const CharacterRow, const engine::BackgroundColor>()) {
      if (row.index == index) return background.color;
    }
    return glm::vec4(-1.0f);
  }
};

TEST_F(CharactersScreen, RowsSlotLineAndSelection) {
  EXPECT_TRUE(app.has_text("Characters: 2/4"));
  EXPECT_TRUE(app.has_text("Ann  [Warrior]  Lv 3"));
  EXPECT_TRUE(app.has_text("Bo  [Rogue]  Lv 1"));
  EXPECT_EQ(session().selected, NO_SELECTION);
  EXPECT_EQ(row_colour(0), BUTTON_IDLE);

  app.click_text("Bo  [Rogue]  Lv 1");
  EXPECT_EQ(session().selected, 1u);
  app.frame();
  EXPECT_EQ(row_colour(1), BUTTON_PRESSED);
  EXPECT_EQ(row_colour(0), BUTTON_IDLE);

  app.click_text("Join Server");
  const auto sent = peer.received();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE((sent[0] == ClientMessage{cm::SelectCharacter{.character_name = "Bo"}}));
  // The name is stored when the request goes out, before the server has agreed, while the change
  // of state waits for the answer.
  EXPECT_EQ(session().character_name, "Bo");
  EXPECT_EQ(app.state(), AppState::Characters) << "the server's answer decides";
}

TEST_F(CharactersScreen, DeleteSelectedSendsOnceAndClearsTheSelection) {
  app.click_text("Join Server");
  app.click_text("Delete Selected");
  EXPECT_TRUE(peer.received().empty()) << "nothing selected: nothing sent";

  app.click_text("Ann  [Warrior]  Lv 3");
  app.click_text("Delete Selected");
  // The first press clears the selection at once, without waiting for the server. If index 0
  // stayed selected, it would mean "Bo" as soon as the new list without "Ann" arrived, and a quick
  // second press would delete him too.
  app.click_text("Delete Selected");
  const auto sent = peer.received();
  ASSERT_EQ(sent.size(), 1u) << "the second press must not delete the next character";
  EXPECT_TRUE((sent[0] == ClientMessage{cm::DeleteCharacter{.character_name = "Ann"}}));
  EXPECT_EQ(session().selected, NO_SELECTION);
  app.frame();
  EXPECT_EQ(row_colour(0), BUTTON_IDLE);
}

TEST_F(CharactersScreen, CreateNewNeedsAFreeSlotUnlessUnlimited) {
  // The two characters from SetUp fill both slots, so "Create New" has to stay on this screen and
  // give the reason.
  session().max_characters = 2;
  app.click_text("Create New");
  EXPECT_EQ(app.state(), AppState::Characters);
  EXPECT_EQ(session().notice, "No free character slots \u2014 a Small House adds 2.");

  // The special value lifts the limit: the same two characters no longer count as full, and the
  // slot line shows the infinity sign in place of a maximum.
  session().max_characters = UNLIMITED_CHARACTERS;
  app.frame();
  EXPECT_TRUE(app.has_text("Characters: 2 (\u221E)"));
  app.click_text("Create New");
  EXPECT_EQ(app.state(), AppState::CreateCharacter);
}

TEST_F(CharactersScreen, AccountsOnlyForAdministrators) {
  EXPECT_FALSE(app.has_text("Accounts"));
  // The screen is left and entered again so that it is built with the new rights in place.
  app.enter(AppState::Login);
  session().is_admin = true;
  app.enter(AppState::Characters);
  ASSERT_TRUE(app.has_text("Accounts"));
  app.click_text("Accounts");
  EXPECT_EQ(app.state(), AppState::Accounts);

  // Rights lost on the way: the account screen sends its owner back at once.
  session().is_admin = false;
  app.frame(2);
  EXPECT_EQ(app.state(), AppState::Characters);
}

TEST_F(CharactersScreen, NewListFromTheServerRebuildsTheRows) {
  session().characters = {character("Cy", "Priest", 7)};
  // The list and its revision change together, as in the other tests that play a new list. The two
  // frames after it leave time to replace the old rows and lay out the new ones.
  ++session().revision;
  app.frame(2);
  EXPECT_TRUE(app.has_text("Cy  [Priest]  Lv 7"));
  EXPECT_FALSE(app.has_text("Ann  [Warrior]  Lv 3"));
  session().characters.clear();
  ++session().revision;
  app.frame(2);
  EXPECT_TRUE(app.has_text("No characters yet \u2014 create one!"));
}

TEST_F(CharactersScreen, PasswordDialogSendsBothFieldsAndClosesWithTheScreen) {
  app.click_text("Password");
  EXPECT_TRUE(app.get<HudFlags>().pw_change);
  app.frame();
  ASSERT_TRUE(app.has_text("Change Password"));
  // Clicks on the dialog's buttons never reach the world behind it.
  const auto dialog_buttons = app.world().query<engine::Entity, const PwAction>();
  EXPECT_EQ(dialog_buttons.count(), 2u);
  for (const auto& [button, action] : dialog_buttons)
    EXPECT_TRUE(app.world().has<BlocksClicks>(button)) << static_cast<int>(action);
  // A refusal shows in the notice line, which must draw above the dialog's veil.
  session().notice = "Wrong password.";
  app.frame(2);
  const auto& order = app.get<engine::UiStack>().order;
  // Turns a query into the position of its first match in the stack order, where a greater
  // position is drawn later and so lies on top. The parameter is generic because the two queries
  // have different types, and both need a match, since begin() is dereferenced.
  const auto at = [&](auto query) {
    const auto found = std::find(order.begin(), order.end(), std::get<0>(*query.begin()));
    EXPECT_NE(found, order.end());
    return found - order.begin();
  };
  EXPECT_GT(at(app.world().query<engine::Entity, engine::With<NoticeText>>()),
            at(app.world().query<engine::Entity, engine::With<PwChangeRoot>>()));
  fill("current password", "old");
  fill("new password", "new");
  app.click_text("Submit");
  const auto sent = peer.received();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(
      (sent[0] == ClientMessage{cm::ChangePassword{.old_password = {"old"}, .new_password = {"new"}}}));
  EXPECT_TRUE(app.has_text("Change Password")) << "the dialog waits for the answer";

  app.click_text("Cancel");
  EXPECT_FALSE(app.get<HudFlags>().pw_change);
  // The focus has to go together with the dialog, because the field it named disappears with it
  // and later key presses would be meant for nothing on screen.
  EXPECT_FALSE(app.get<TextFocus>().field.has_value());
  app.frame();
  EXPECT_FALSE(app.has_text("Change Password"));

  app.click_text("Password");
  app.frame();
  EXPECT_TRUE(app.has_text("Change Password"));
  // A placeholder is shown as text just while its field is empty, so finding it here proves that
  // the "old" typed before did not survive the closing.
  EXPECT_TRUE(app.has_text("current password")) << "fields start empty each time";
  // Leaving the character list must reset the flag as well; otherwise the dialog would be open
  // again at the next visit without a click.
  app.enter(AppState::Login);
  EXPECT_FALSE(app.get<HudFlags>().pw_change);
  app.frame();
  EXPECT_FALSE(app.has_text("Change Password"));
}

struct CreateScreen : Screen {
  void SetUp() override {
    session().max_characters = 4;
    app.enter(AppState::CreateCharacter);
    app.frame();
  }
  // As with the character rows, an unknown name gives -1 in each channel so that the comparison
  // fails. The lookup goes by the class name in the component and not by the caption.
  glm::vec4 class_colour(std::string_view name) {
    for (const auto& [button, background] :
         app.world().query<const ClassButton, const engine::BackgroundColor>()) {
      if (button.class_name == name) return background.color;
    }
    return glm::vec4(-1.0f);
  }
  glm::vec4 look_colour(uint8_t row, std::size_t option) {
    for (const auto& [button, background] :
         app.world().query<const LookButton, const engine::BackgroundColor>()) {
      if (button.row == row && button.option == option) return background.color;
    }
    return glm::vec4(-1.0f);
  }
  // Goes by row and option number because captions repeat across rows. A failed ASSERT ends this
  // helper but not the calling test, which goes on with the failure recorded.
  void click_look(uint8_t row, std::size_t option) {
    std::optional<engine::Entity> found;
    for (const auto& [entity, button] : app.world().query<engine::Entity, const LookButton>()) {
      if (button.row == row && button.option == option) found = entity;
    }
    ASSERT_TRUE(found.has_value()) << "no look button";
    app.click(*found);
  }
  void click_swatch(uint8_t row, std::size_t index) {
    // The button carries its colour and not an index, so the index is first turned into a colour,
    // from the skin table for row 0 and from the hair table otherwise. The row is compared too, as
    // both tables may hold the same colour.
    const shared::Colour colour = row == 0 ? SKIN_SWATCHES[index] : HAIR_SWATCHES[index];
    std::optional<engine::Entity> found;
    for (const auto& [entity, swatch] : app.world().query<engine::Entity, const TintButton>()) {
      if (swatch.row == row && swatch.colour == colour) found = entity;
    }
    ASSERT_TRUE(found.has_value()) << "no swatch";
    app.click(*found);
  }
};

TEST_F(CreateScreen, DefaultsLocksAndHints) {
  EXPECT_EQ(session().create_class, "Warrior");
  EXPECT_EQ(session().create_look.body, "m");
  EXPECT_EQ(class_colour("Warrior"), BUTTON_PRESSED);
  EXPECT_EQ(class_colour("Rogue"), (glm::vec4{0.25f, 0.28f, 0.30f, 0.35f}));

  // A locked class can still be clicked, but the press just explains what is missing and leaves
  // the earlier choice alone.
  app.click_text("Rogue");
  EXPECT_EQ(session().create_class, "Warrior");
  EXPECT_EQ(session().notice, "Rogue is locked \u2014 this server needs a Tavern.");

  session().unlocked_classes = {"Priest"};
  app.click_text("Priest");
  EXPECT_EQ(session().create_class, "Priest");
  app.frame();
  EXPECT_EQ(class_colour("Priest"), BUTTON_PRESSED);

  // A class unlocked earlier that the new list no longer unlocks.
  session().unlocked_classes.clear();
  app.frame();
  EXPECT_TRUE(app.has_text("Locked \u2014 needs a Chapel on this server"));
  // The name is needed for this check: an empty one makes "Create" do nothing without a notice,
  // which would hide the answer about the class.
  fill("character name", "Zed");
  app.click_text("Create");
  EXPECT_EQ(session().notice, "Pick an unlocked class.");
  EXPECT_TRUE(peer.received().empty());
}

TEST_F(CreateScreen, CreateChecksTheNameAndSendsTheChosenLook) {
  app.click_text("Create");
  EXPECT_TRUE(peer.received().empty()) << "an empty name does nothing";
  EXPECT_TRUE(session().notice.empty());

  click_look(LOOK_HAIR, 2);   // Buns
  click_look(LOOK_BEARD, 1);  // Beard
  click_swatch(0, 2);
  click_swatch(1, 6);
  // Checked before the body changes, so that the empty beard further down is known to come from
  // the switch to female and not from a click that had no effect.
  EXPECT_EQ(session().create_look.beard, "beard");
  click_look(LOOK_BODY, 1);  // Female empties the beard and disables its row
  EXPECT_EQ(session().create_look.beard, "");
  app.frame();
  EXPECT_EQ(look_colour(LOOK_BEARD, 1), (glm::vec4{0.25f, 0.28f, 0.30f, 0.3f}));
  click_look(LOOK_BEARD, 1);
  EXPECT_EQ(session().create_look.beard, "") << "beard presses are ignored for a female body";
  EXPECT_EQ(look_colour(LOOK_HAIR, 2), BUTTON_PRESSED);

  fill("character name", "Ivy");
  app.click_text("Create");
  // The expected look names just the choices made above and leaves the rest at the defaults. The
  // comparison therefore also fails if the beard picked earlier is still sent.
  shared::CharLook look;
  look.body = "f";
  look.hair = "hair_buns";
  look.skin = SKIN_SWATCHES[2];
  look.hair_color = HAIR_SWATCHES[6];
  const auto sent = peer.received();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE((sent[0] == ClientMessage{cm::CreateCharacter{
                              .character_name = "Ivy", .class_name = "Warrior", .look = look}}));
  EXPECT_EQ(app.state(), AppState::CreateCharacter);

  // The choices survive a new visit.
  app.click_text("Back");
  EXPECT_EQ(app.state(), AppState::Characters);
  app.enter(AppState::CreateCharacter);
  app.frame();
  EXPECT_EQ(session().create_look.hair, "hair_buns");
  EXPECT_EQ(look_colour(LOOK_HAIR, 2), BUTTON_PRESSED);
}

TEST(SettingsFrameLimit, StepsByTenBetweenThirtyAndThreeSixty) {
  struct Case {
    uint32_t from, down, up;
  };
  // A step is held at the bound it moves towards and ignores the other one. So 25 goes down to 30
  // but up to 35, 400 goes up to 360 but down to 390, and 0 goes up to 10, which is still below
  // 30.
  const Case cases[] = {{240, 230, 250}, {30, 30, 40},    {25, 30, 35},
                        {355, 345, 360}, {400, 390, 360}, {0, 30, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(frame_limit_down(c.from), c.down) << c.from;
    EXPECT_EQ(frame_limit_up(c.from), c.up) << c.from;
  }
  uint32_t limit = 240;
  // 21 steps of 10 take off 210, which brings 240 to exactly 30.
  for (int i = 0; i < 21; ++i)
    limit = frame_limit_down(limit);
  EXPECT_EQ(limit, 30u);
}

TEST(SettingsScreen, ChangesAreSavedAppliedAndBackReturnsToTheOpener) {
  InTempDir dir;
  ScreensApp app;
  app.frame();
  app.click_text("Settings");
  ASSERT_EQ(app.state(), AppState::Settings);
  app.click_text("Fullscreen: Off");
  EXPECT_TRUE(app.get<Options>().fullscreen);
  EXPECT_EQ(app.get<engine::Window>().mode, engine::WindowMode::BorderlessFullscreen);
  EXPECT_TRUE(app.has_text("Fullscreen: On"));
  app.click_text("VSync: Off");
  EXPECT_EQ(app.get<engine::Window>().present_mode, engine::PresentMode::AutoVsync);
  app.click_text("-");
  EXPECT_EQ(app.get<Options>().frame_limit, 230u);
  EXPECT_TRUE(app.has_text("Frame Limit: 230"));
  // Loads the file from the temporary folder and compares it with the options in memory, so the
  // three changes must already be on disk without leaving the screen.
  EXPECT_EQ(Options::load(), app.get<Options>()) << "saved at once";

  app.click_text("Back");
  EXPECT_EQ(app.state(), AppState::Intro);

  // Opened from the game, "Back" returns to the game.
  app.get<SettingsReturn>().state = AppState::Game;
  app.enter(AppState::Settings);
  app.click_text("Back");
  EXPECT_EQ(app.state(), AppState::Game);
}

TEST(IntroScreen, QuitGameRequestsASuccessfulExit) {
  InTempDir dir;
  ScreensApp app;
  app.frame();
  app.click_text("Quit Game");
  // The click just records the wish to exit in a resource; nothing here ends the process, so the
  // code can be checked. The ASSERT guards the dereference below it.
  ASSERT_TRUE(app.get<engine::ExitRequest>().code.has_value());
  EXPECT_EQ(*app.get<engine::ExitRequest>().code, 0);
  EXPECT_EQ(app.get<NetClient>().connecting(), false);
}

struct AccountsScreen : Screen {
  void SetUp() override {
    // The rights must be there before the screen is entered, or it would send the player back. The
    // request for the account list is then read away, so that the tests start with an empty
    // stream.
    session().is_admin = true;
    app.enter(AppState::Accounts);
    EXPECT_TRUE(std::holds_alternative<cm::AdminListAccounts>(peer.received().at(0)));
  }
};

TEST_F(AccountsScreen, RowsFromEachNewListWithGrantAndRevoke) {
  auto& accounts = app.get<AdminAccounts>();
  // The values are name, administrator flag and number of characters: the first entry becomes
  // "root [ADMIN] (3 ch)" and the second "ann (0 ch)".
  accounts.accounts = {{"root", true, 3}, {"ann", false, 0}};
  ++accounts.revision;
  app.frame(2);
  EXPECT_TRUE(app.has_text("root [ADMIN] (3 ch)"));
  EXPECT_TRUE(app.has_text("ann (0 ch)"));
  EXPECT_TRUE(app.has_text("Revoke"));
  EXPECT_TRUE(app.has_text("Grant"));
  EXPECT_EQ(app.world().get<engine::UiText>(*app.text_node("root [ADMIN] (3 ch)"))->color,
            (glm::vec4{0.2f, 0.6f, 0.7f, 1.0f}));

  // With one administrator and one ordinary account there is one "Revoke" and one "Grant", so the
  // caption alone is enough to hit root's row.
  app.click_text("Revoke");
  const auto sent = peer.received();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE((sent[0] == ClientMessage{cm::AdminSetAdmin{.account_name = "root", .is_admin = false}}));

  accounts.accounts.clear();
  ++accounts.revision;
  app.frame(2);
  EXPECT_TRUE(app.has_text("(no accounts)"));
  EXPECT_FALSE(app.has_text("ann (0 ch)"));
}

TEST_F(AccountsScreen, CreateNeedsNameAndPassword) {
  fill("account name", "newbie");
  // The name is filled in but the password is not, so the notice has to come from the missing
  // password, and nothing may be sent. The name stays in its field for the second try.
  app.click_text("Create Account");
  EXPECT_EQ(session().notice, "Name and password required.");
  EXPECT_TRUE(peer.received().empty());
  fill("password", "pw");
  app.click_text("Create Account");
  const auto sent = peer.received();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(
      (sent[0] == ClientMessage{cm::AdminCreateAccount{.account_name = "newbie", .password = {"pw"}}}));
  app.click_text("Back");
  EXPECT_EQ(app.state(), AppState::Characters);
}

}  // namespace
}  // namespace client
