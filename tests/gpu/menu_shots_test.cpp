// The menu screens through the real window and renderer: each screen is requested in turn in one client
// app, captured, and checked where its layout put the title, the buttons and the text fields. Runs under
// Xvfb; the pictures stay in the build folder for a look.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/ui/screens/characters.hpp"
#include "client/ui/screens/create.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/text.hpp"
#include "engine/window/window.hpp"
#include "tests/gpu/box_region.hpp"
#include "tests/gpu/capture.hpp"
#include "tests/gpu/client_window.hpp"
#include "tests/gpu/shot.hpp"

namespace client {
namespace {

using gpu_test::Region;
using gpu_test::region_of;
using gpu_test::to_rgb;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr int TOLERANCE = 12;  // summed over the three channels

int bright_pixels(const gpu_test::Shot& shot, Region r) {
  shot.clamp_region(r.x0, r.y0, r.x1, r.y1);
  int count = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x)
      count += shot.at(x, y).luminance() >= 160 ? 1 : 0;
  return count;
}

struct Screen {
  AppState state;
  std::string_view file;
  std::string_view title;
  int buttons;  // menu buttons shown
  int fields;   // text fields shown
};

const Screen SCREENS[] = {
    {AppState::Intro, "intro.png", "TovraneGame", 4, 0},
    {AppState::JoinServer, "join_server.png", "Join Server", 4, 1},
    {AppState::Login, "login.png", "Login", 3, 2},
    {AppState::Characters, "characters.png", "Characters", 5, 0},
    {AppState::CreateCharacter, "create_character.png", "Create Character", 2, 1},
};

class MenuShots : public ::testing::Test {
 protected:
  void SetUp() override {
    gpu_test::build_client_window(app, WIDTH, HEIGHT, TOVRANE_ASSET_DIR);
    // The X pointer starts in the middle of the screen, over the window's buttons: away with it, so that
    // every button shows its idle colour.
    SDL_WarpMouseGlobal(0, 0);

    // What the login and character screens show after a real login.
    Session& session = *app.world().resource_mut<Session>();
    session.server_addr = "127.0.0.1:25000";
    session.account_name = "ann";
    session.max_characters = 4;
    shared::CharacterSummary ann;
    ann.name = "Ann";
    ann.class_name = "Warrior";
    ann.level = 3;
    shared::CharacterSummary bo;
    bo.name = "Bo";
    bo.class_name = "Rogue";
    bo.level = 1;
    session.characters = {ann, bo};
    session.revision = 1;
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      app.world().resource<engine::AssetServer>()->wait_for_workers();
      app.update();
    }
  }
  AppState state() { return app.world().resource<engine::CurrentState<AppState>>()->value; }
  std::optional<engine::LayoutBox> box_of(engine::Entity entity) {
    const auto* box = app.world().get<engine::LayoutBox>(entity);
    if (!box || !box->displayed || box->size.x <= 0.0f || box->size.y <= 0.0f) return std::nullopt;
    return *box;
  }

  // Every displayed node lies inside the window.
  void expect_everything_fits() {
    for (const auto& [entity, box] : app.world().query<engine::Entity, const engine::LayoutBox>()) {
      if (!box.displayed || box.size.x <= 0.0f || box.size.y <= 0.0f) continue;
      const char* text = "";
      if (const auto* label = app.world().get<engine::UiText>(entity)) text = label->text.c_str();
      EXPECT_GE(box.position.x, -0.5f) << text;
      EXPECT_GE(box.position.y, -0.5f) << text;
      EXPECT_LE(box.position.x + box.size.x, WIDTH + 0.5f) << text;
      EXPECT_LE(box.position.y + box.size.y, HEIGHT + 0.5f) << text;
    }
  }

  void expect_title(const gpu_test::Shot& shot, std::string_view title) {
    std::optional<engine::LayoutBox> found;
    for (const auto& [entity, text] : app.world().query<engine::Entity, const engine::UiText>()) {
      if (text.text == title && text.font_size >= 48.0f) found = box_of(entity);
    }
    ASSERT_TRUE(found.has_value()) << "no title " << title;
    const Region r = region_of(*found, 0);
    const int bright = bright_pixels(shot, r);
    EXPECT_GT(bright, r.area() / 20) << "title text pixels";
    EXPECT_LT(bright, r.area() * 7 / 10) << "the title is text, not a block";
    EXPECT_GT(shot.count_near(r.x0, r.y0, r.x1, r.y1, to_rgb(MENU_BACKGROUND), TOLERANCE), r.area() / 4)
        << "the background shows between the letters";
  }

  // Every shown node with `Marker`: a good part of it `colour` inside its rounded corners and border (the
  // rest is its caption and decorations), and with `with_text` a bright caption. Returns how many were seen.
  template <class Marker>
  int expect_filled(const gpu_test::Shot& shot, glm::vec4 colour, int inset, bool with_text) {
    int checked = 0;
    for (const auto& [entity] : app.world().query<engine::Entity, engine::With<Marker>>()) {
      const auto box = box_of(entity);
      if (!box) continue;  // not shown on this screen
      ++checked;
      const Region r = region_of(*box, inset);
      const int near = shot.count_near(r.x0, r.y0, r.x1, r.y1, to_rgb(colour), TOLERANCE);
      std::string caption;
      if (const auto* children = app.world().get<engine::Children>(entity)) {
        for (const engine::Entity child : children->entities) {
          if (const auto* text = app.world().get<engine::UiText>(child)) caption = text->text;
        }
      }
      EXPECT_GT(near, r.area() / 3) << "\"" << caption << "\" at " << r.x0 << "," << r.y0;
      if (with_text) {
        EXPECT_GT(bright_pixels(shot, r), 10) << "\"" << caption << "\" has no text pixels";
      }
    }
    return checked;
  }

  engine::App app;
};

TEST_F(MenuShots, EachScreenShowsItsTitleButtonsAndFieldsOnTheBackground) {
  const std::filesystem::path dir = TOVRANE_SHOT_DIR;
  std::filesystem::create_directories(dir);
  frames(3);
  for (const Screen& screen : SCREENS) {
    SCOPED_TRACE(std::string(screen.file));
    app.world().resource_mut<engine::StateRequest<AppState>>()->set(screen.state);
    frames(4);
    ASSERT_EQ(state(), screen.state);
    ASSERT_EQ(app.world().resource<engine::Window>()->resolution.physical_width,
              static_cast<uint32_t>(WIDTH));

    const std::filesystem::path path = dir / screen.file;
    std::filesystem::remove(path);
    ASSERT_TRUE(gpu_test::capture(app, path));
    const gpu_test::Shot shot(path);
    ASSERT_TRUE(shot.loaded());
    ASSERT_EQ(shot.width(), WIDTH);
    ASSERT_EQ(shot.height(), HEIGHT);

    EXPECT_GT(shot.count_near(0, 0, 40, 40, to_rgb(MENU_BACKGROUND), TOLERANCE), 40 * 40 * 95 / 100)
        << "the screen background in the corner";
    expect_everything_fits();
    expect_title(shot, screen.title);
    EXPECT_EQ(expect_filled<MenuButton>(shot, BUTTON_IDLE, 8, true), screen.buttons) << "menu buttons";
    // Placeholders are dim by design, so only the fill is checked.
    EXPECT_EQ(expect_filled<TextField>(shot, FIELD_BACKGROUND, 6, false), screen.fields) << "text fields";
    if (screen.state == AppState::Characters) {
      EXPECT_EQ(expect_filled<CharacterRow>(shot, BUTTON_IDLE, 6, true), 2) << "the two character rows";
    }
    if (screen.state == AppState::CreateCharacter) {
      // The selected class carries the accent colour.
      int selected = 0;
      for (const auto& [entity, button] : app.world().query<engine::Entity, const ClassButton>()) {
        if (button.class_name != "Warrior") continue;
        ++selected;
        const auto box = box_of(entity);
        ASSERT_TRUE(box) << "the Warrior button is not laid out";
        const Region r = region_of(*box, 6);
        EXPECT_GT(shot.count_near(r.x0, r.y0, r.x1, r.y1, to_rgb(BUTTON_PRESSED), TOLERANCE), r.area() / 2);
      }
      EXPECT_EQ(selected, 1);
    }
  }
}

}  // namespace
}  // namespace client
