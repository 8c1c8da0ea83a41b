// The menu toolkit: text-field editing, focus by click, display, and button colours, through the real
// systems on a headless app.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/ui/screens/join.hpp"
#include "client/ui/screens/login.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "screens_fixture.hpp"

namespace client {
namespace {

// The limit is compared with the length in bytes before a character is added, and the character
// then goes in whole. A value can therefore end above the limit: 23 bytes is below 24, so a 2-byte
// character is taken and leaves 25. At 24 bytes nothing more is accepted.
TEST(TextFieldEditing, ByteLimitIsTestedBeforeEachCharacter) {
  struct Case {
    std::string before;
    std::string typed;
    std::string after;
  };
  const std::string a23(23, 'a');
  const Case cases[] = {
      {a23, "bc", a23 + "b"},               // one more ASCII letter, then nothing
      {a23, "\xC3\xA9", a23 + "\xC3\xA9"},  // a 2-byte character still fits: 25 bytes
      {a23 + "b", "c\xC3\xA9", a23 + "b"},  // full: nothing
      {"", "\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    TextField field{.value = c.before, .placeholder = {}, .max_len = 24, .kind = TextFieldKind::Free};
    type_into(field, c.typed);
    EXPECT_EQ(field.value, c.after) << c.typed;
  }
}

TEST(TextFieldEditing, AddressFieldsTakeOnlyHostAndPortCharacters) {
  TextField field{.value = {}, .placeholder = {}, .max_len = 64, .kind = TextFieldKind::Address};
  // Characters that don't fit are dropped one by one and the rest of the input still goes in: here
  // the underscore, slash, at sign, accented letter and blank vanish. The hex escape ends before
  // "play" because p is no hex digit; a letter from a to f there would become part of it.
  type_into(field, "my_host/@\xC3\xA9play-1.example.org:7000 ");
  EXPECT_EQ(field.value, "myhostplay-1.example.org:7000");
}

// The value shrinks from 4 bytes to 1, since the last character takes 3 bytes, and then to 0. The
// third call shows that erasing from an empty field does nothing.
TEST(TextFieldEditing, BackspaceRemovesOneWholeCharacter) {
  TextField field{.value = "a\xE2\x82\xAC", .placeholder = {}, .max_len = 24, .kind = TextFieldKind::Free};
  erase_last_character(field);
  EXPECT_EQ(field.value, "a");
  erase_last_character(field);
  erase_last_character(field);
  EXPECT_EQ(field.value, "");
}

TEST(TextFieldEditing, MaskedFieldsShowOneStarPerCharacter) {
  // Eight characters, nine bytes.
  const TextField masked{
      .value = "passw\xC3\xB6rd", .placeholder = {}, .max_len = 32, .kind = TextFieldKind::Masked};
  EXPECT_EQ(shown_value(masked), "********");
  const TextField free{
      .value = "passw\xC3\xB6rd", .placeholder = {}, .max_len = 32, .kind = TextFieldKind::Free};
  EXPECT_EQ(shown_value(free), "passw\xC3\xB6rd");
}

// The login screen offers a free and a masked field, the server choice an address field.
struct FieldsOnScreen : ::testing::Test {
  void SetUp() override { app.enter(AppState::Login); }

  // Searches by placeholder because it stays the same while the label changes with typing.
  // ADD_FAILURE is used since the ASSERT macros return without a value and so cannot stand in a
  // function that has a result.
  engine::Entity field_with(std::string_view placeholder) {
    for (const auto& [entity, field] : app.world().query<engine::Entity, const TextField>()) {
      if (field.placeholder == placeholder) return entity;
    }
    ADD_FAILURE() << "no field " << placeholder << " in state " << static_cast<int>(app.state()) << " texts "
                  << app.texts().size();
    return {};
  }
  const TextField& field(engine::Entity e) { return *app.world().get<TextField>(e); }
  // The visible text sits on a child entity marked as the label, not on the field itself. The
  // bracketed results make a missing child readable in the failed comparison.
  std::string label(engine::Entity e) {
    const auto* children = app.world().get<engine::Children>(e);
    if (!children) return "<no children>";
    for (const engine::Entity child : children->entities) {
      if (app.world().has<TextFieldLabel>(child)) return app.world().get<engine::UiText>(child)->text;
    }
    return "<no label>";
  }
  std::optional<engine::Entity> focused() { return app.get<TextFocus>().field; }

  // Members are built in this order and destroyed in reverse, so the folder is there before the
  // app starts and outlasts it.
  InTempDir dir;
  ScreensApp app;
};

// Follows the value and the label separately: the cursor is an underscore added only to the label,
// so "ann" is shown as "ann_" while the value stays "ann".
TEST_F(FieldsOnScreen, ClickFocusesTypingShowsCursorAndClickElsewhereEndsEditing) {
  const engine::Entity account = field_with("account name");
  EXPECT_EQ(label(account), "account name");
  app.type("ann");
  EXPECT_EQ(field(account).value, "") << "keys without focus go nowhere";

  app.click(account);
  EXPECT_EQ(focused(), account);
  app.type("ann");
  EXPECT_EQ(field(account).value, "ann");
  EXPECT_EQ(label(account), "ann_");
  EXPECT_EQ(app.world().get<engine::BorderColor>(account)->color, FIELD_BORDER_FOCUSED);

  // A click on a menu button ends editing in that same frame ("Login" with a name sends, and stays).
  app.click_text("Login");
  EXPECT_FALSE(focused().has_value());
  EXPECT_EQ(label(account), "ann");
  EXPECT_EQ(app.world().get<engine::BorderColor>(account)->color, NO_COLOUR);
}

TEST_F(FieldsOnScreen, SpaceTypesABlankInFreeAndMaskedFieldsOnly) {
  const engine::Entity account = field_with("account name");
  const engine::Entity password = field_with("password");
  // Clicking the second field takes the focus from the first, so each gets its own text. The blank
  // is sent as a key press, not as typed text.
  for (const engine::Entity e : {account, password}) {
    app.click(e);
    app.type("a");
    app.press_key(engine::KeyCode::Space);
    app.type("b");
  }
  EXPECT_EQ(field(account).value, "a b");
  EXPECT_EQ(field(password).value, "a b");
  // The blank is masked like any other character: three stars for "a b", then the cursor.
  EXPECT_EQ(label(password), "***_");

  app.enter(AppState::JoinServer);
  // Looked up only after the change of state, because this field belongs to the other screen.
  const engine::Entity address = field_with("server ip (e.g. 127.0.0.1)");
  app.click(address);
  app.type("a");
  app.press_key(engine::KeyCode::Space);
  app.type("b");
  EXPECT_EQ(field(address).value, "ab");
}

TEST_F(FieldsOnScreen, BackspaceRepeatsAndStopsAtEmpty) {
  const engine::Entity account = field_with("account name");
  app.click(account);
  app.type("abc");
  // One press and three repeats ask for four erasures of a three-character value, so the last one
  // meets an empty field. The release falls in the following frame, hence the two frames run
  // below.
  app.script()
      .press(engine::KeyCode::Backspace)
      .repeat(engine::KeyCode::Backspace)
      .repeat(engine::KeyCode::Backspace)
      .repeat(engine::KeyCode::Backspace)
      .next_frame()
      .release(engine::KeyCode::Backspace);
  app.frame(2);
  EXPECT_EQ(field(account).value, "");
  EXPECT_EQ(label(account), "account name")
      << "an empty focused field shows its placeholder without a cursor";
}

TEST_F(FieldsOnScreen, ButtonsTakeTheIdleHoverAndPressColours) {
  const engine::Entity back = app.interactive(*app.text_node("Back"));
  // Reads the component anew at each call, so every check sees the colour set by the latest frame.
  const auto colour = [&] { return app.world().get<engine::BackgroundColor>(back)->color; };
  EXPECT_EQ(colour(), BUTTON_IDLE);
  const auto* box = app.world().get<engine::LayoutBox>(back);
  // Half the size added to the position gives the centre of the button: a position of 100 and a
  // size of 40 put the cursor at 120.
  app.script().cursor_to(box->position + box->size * 0.5f);
  app.frame();
  EXPECT_EQ(colour(), BUTTON_HOVERED);
  // No release is scripted, so the button is still held down when its colour is read.
  app.script().press(engine::MouseButton::Left);
  app.frame();
  EXPECT_EQ(colour(), BUTTON_PRESSED);

  // The remember row is built transparent and takes the idle colour in its first frame.
  const engine::Entity remember = app.interactive(*app.text_node("Remember Name"));
  EXPECT_EQ(app.world().get<engine::BackgroundColor>(remember)->color, BUTTON_IDLE);
}

}  // namespace
}  // namespace client
