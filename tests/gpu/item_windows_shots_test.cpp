// The six item windows' contents from fixture data, each under a panel as wide as its window at the HUD's
// scale, through the real window and renderer (under Xvfb). One window, one load of the icons; the picture
// stays in item_windows_shots/ below the working directory for a look by eye.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/app/state.hpp"
#include "client/theme/icon_path.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/slots/slot_markers.hpp"
#include "client/ui/hud/slots/window_contents.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/ui/ui_scale.hpp"
#include "engine/window/sdl_window_plugin.hpp"
#include "engine/window/window.hpp"
#include "tests/gpu/capture.hpp"
#include "tests/gpu/shot.hpp"

namespace client {
namespace {

using gpu_test::distance;
using gpu_test::Rgb;
using gpu_test::Shot;

// Builds seven item-window panels from made-up player, shop, chest and corpse data, renders them
// once and checks the resulting picture against the live layout. The suite's setup does the work
// in a fixed order: spawn the panels, load their icons, capture the frame. Both tests then read
// the same static app, panel list and screenshot path without rebuilding anything. Layout boxes
// from the world say where an icon or text should be, and the pixels at that spot say whether it
// was drawn.
constexpr float SCALE = 1.3f;  // the HUD's UI scale
constexpr glm::vec4 PANEL_BACKGROUND{0.12f, 0.12f, 0.16f, 0.92f};
constexpr glm::vec4 PANEL_BORDER{0.35f, 0.38f, 0.42f, 1.0f};

// The result is optional because an item stack may fail to be made. The slot lists below take it
// as it is, while the corpse's loot dereferences it and so needs names that do yield a stack.
std::optional<shared::ItemStack> stack(const char* name, int32_t amount) {
  return shared::ItemStack::make(name, amount);
}

// The inventory has exactly as many slots as the list has entries, so an empty slot appears only
// where std::nullopt is passed. Seven entries at a row length of 5 make one full row and a second
// one of two.
shared::Inventory slots_of(std::vector<std::optional<shared::ItemStack>> slots) {
  return shared::Inventory{.slots = std::move(slots), .row_length = 5};
}

struct Panel {
  std::string name;
  engine::Entity content;
};

class ItemWindowsShot : public ::testing::Test {
 protected:
  // The order matters: load_icons finds its nodes by querying the world, so the panels must
  // already be spawned, and the capture comes last so that it shows the loaded pictures.
  static void SetUpTestSuite() {
    app_ = std::make_unique<engine::App>();
    engine::Window window;
    window.title = "item windows";
    window.resolution.physical_width = 1620;
    window.resolution.physical_height = 850;
    window.present_mode = engine::PresentMode::AutoNoVsync;
    const std::filesystem::path assets = TOVRANE_ASSET_DIR;
    app_->add_plugins(engine::SdlWindowPlugin(window), engine::InputPlugin{}, engine::AssetPlugin(assets),
                      engine::TransformPlugin{}, engine::RenderPlugin{},
                      engine::UiPlugin({assets / "fonts" / "DejaVuSans.ttf"}));
    engine::World& world = app_->world();
    world.insert_resource(engine::UiScale{SCALE});
    build_panels(world);
    load_icons(world);
    shot_ = capture();
  }
  // The app is static, so without this reset the window and renderer would live on until the
  // program's static objects are destroyed.
  static void TearDownTestSuite() { app_.reset(); }

  // Seven panels in two rows: four above, three below (the vendor twice: its stock and while loading).
  static void build_panels(engine::World& world) {
    // Spawns are recorded here and reach the world only with queue.apply at the end. The entities
    // returned by spawn can still be handed to the content builders and stored before that.
    engine::CommandQueue queue;
    engine::Deferred commands(world, queue);
    // Each panel as wide as its window in the game, the next one beside it.
    float left = 8.0f;
    int last_row = 0;
    const auto panel = [&](std::string name, float width, int row,
                           const std::function<void(engine::Deferred&, engine::Entity)>& build) {
      // A new row starts again at the left margin. Panels of one row must therefore be added one
      // after another, since going back to an earlier row would place a panel over its first one.
      if (row != last_row) left = 8.0f;
      last_row = row;
      engine::UiNode node;
      node.position_type = engine::PositionType::Absolute;
      node.left = engine::Val::px(left);
      node.top = engine::Val::px(row == 0 ? 8.0f : 340.0f);
      node.width = engine::Val::px(width);
      // Advances by the panel's width plus a gap of 8. The upper row starts at 8, 276, 624 and 932
      // and ends at 1232, which times SCALE is about 1602, just within the window's 1620 pixels.
      left += width + 8.0f;
      node.padding = engine::UiRect::all(engine::Val::px(10.0f));
      node.border = engine::UiRect::all(engine::Val::px(1.0f));
      node.flex_direction = engine::FlexDirection::Column;
      node.row_gap = engine::Val::px(6.0f);
      const engine::Entity content =
          commands.spawn(node, engine::BackgroundColor{PANEL_BACKGROUND}, engine::BorderColor{PANEL_BORDER});
      build(commands, content);
      // Remembers the panel's root under its name, which is how the tests limit a text search to
      // one window.
      panels_.push_back({std::move(name), content});
    };

    player_.inventory = slots_of({stack("Bread", 5), stack("Log_01", 20), stack("Sword_04", 1), std::nullopt,
                                  stack("House_Deed", 1), stack("Cheese", 12), stack("Staff_04", 1)});
    // Coins are one number in base 100: 1'234'567 is 123 gold, 45 silver and 67 copper. The tests
    // look for "123" in the inventory and for the full purse line in the house chest, whose own
    // coins are 0.
    player_.coins = 1'234'567;
    player_.equipment = {{"MainHand", "Staff_04"},
                         {"Head", "Cloth_Head_04"},
                         {"Chest", "Cloth_Chest_04"},
                         {"Feet", "Cloth_Feet_04"}};
    player_.stats.max_health = 60;
    player_.stats.damage = 7;
    player_.stats.dice = {{1, 6}, {1, 4}};
    player_.stats.dps = 3.5f;
    player_.stats.armor = 12;
    shop_.npc_id = "vendor_weapons";
    // The price 250 is looked up later as "2s 50c", and the deed, with no coin price but two
    // materials, as "100L+40S". Changing these values means changing the expected texts too.
    shop_.stock = {{"Cloth_Head_04", 250, true, {}},
                   {"House_Deed", 0, true, {{"Log_01", 100}, {"Stone_01", 40}}},
                   {"Bread", 5, true, {}},
                   {"Sword_04", 1'200, true, {}},
                   {"Plate_Chest_20", 90'000, false, {}}};
    // The chest has to be created before its items and coins are set through the arrow operator
    // below.
    world_.snapshot.chest = shared::ChestSnapshot{};
    world_.snapshot.chest->items = slots_of({stack("Log_01", 4), std::nullopt, stack("Bread", 1)});
    world_.snapshot.chest->coins = 10'203;
    house_.items = slots_of({stack("Stone_01", 7), stack("Cheese", 1), stack("Zorb", 3)});
    house_.coins = 0;
    loot_.corpse_id = 7;
    loot_.coins = 3;
    // Names starting with S get a single item and the others three. Bread is listed twice and
    // gives two separate entries.
    for (const char* name : {"Bread", "Log_01", "Cheese", "Stone_01", "Sword_04", "Bread", "Dagger_04"})
      loot_.items.push_back(*stack(name, name[0] == 'S' ? 1 : 3));

    // The builder runs at once inside panel(), so the fixture data above must be complete by this
    // point.
    panel("inventory", 260.0f, 0, [](auto& c, auto e) { build_inventory_content(c, e, player_); });
    panel("player", 340.0f, 0, [](auto& c, auto e) { build_player_content(c, e, player_, 42); });
    panel("vendor", 300.0f, 0,
          [](auto& c, auto e) { build_vendor_content(c, e, shop_, "vendor_weapons", VENDOR_TAB_BUY); });
    // The shop data belongs to "vendor_weapons" but this window asks for "vendor_cloth"; that
    // mismatch is what brings up the loading text the second test expects.
    panel("vendor_loading", 300.0f, 0,
          [](auto& c, auto e) { build_vendor_content(c, e, shop_, "vendor_cloth", VENDOR_TAB_SELL); });
    panel("trade_chest", 300.0f, 1, [](auto& c, auto e) { build_chest_content(c, e, world_); });
    panel("house_chest", 300.0f, 1,
          [](auto& c, auto e) { build_house_chest_content(c, e, house_, player_); });
    panel("corpse", 300.0f, 1, [](auto& c, auto e) { build_corpse_content(c, e, loot_); });
    queue.apply(world);
  }

  // What the HUD's icon loader does in the game: each node asks for its picture by path.
  static void load_icons(engine::World& world) {
    engine::AssetServer& server = *world.resource_mut<engine::AssetServer>();
    std::vector<engine::Handle<engine::Image>> handles;
    for (const auto& [icon, image] : world.query<const IconPath, engine::UiImage>()) {
      const engine::Handle<engine::Image> handle = server.load<engine::Image>(icon.path);
      image->image = handle;
      handles.push_back(handle);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto settled = [&] {
      for (const auto handle : handles) {
        const engine::LoadState state = server.load_state(handle);
        // Only these two states keep the wait going. A failed load counts as settled, so a missing
        // picture does not use up the whole 30 seconds.
        if (state == engine::LoadState::Loading || state == engine::LoadState::NotLoaded) return false;
      }
      return true;
    };
    while (!settled() && std::chrono::steady_clock::now() < deadline)
      app_->update();
    // These frames run even if the loop above ran none, so the app has been updated at least three
    // times before the capture.
    for (int i = 0; i < 3; ++i)
      app_->update();
  }

  static std::filesystem::path capture() {
    const auto path = gpu_test::shot_file("item_windows_shots", "item_windows");
    gpu_test::capture(*app_, path);
    return path;
  }

  static engine::Entity content_of(const std::string& name) {
    for (const Panel& panel : panels_) {
      if (panel.name == name) return panel.content;
    }
    // An unknown name gives a default entity, not a failure.
    return {};
  }
  // The entity must have a layout box, as the pointer is dereferenced unchecked.
  static const engine::LayoutBox& box(engine::Entity e) { return *app_->world().get<engine::LayoutBox>(e); }
  static std::vector<engine::Entity> children(engine::Entity e) {
    const auto* list = app_->world().get<engine::Children>(e);
    return list ? list->entities : std::vector<engine::Entity>{};
  }
  // Walks depth first, each child followed by its own descendants, with the root left out. This
  // order decides which node text_node returns when several read the same.
  static std::vector<engine::Entity> below(engine::Entity root) {
    std::vector<engine::Entity> out;
    for (const engine::Entity child : children(root)) {
      out.push_back(child);
      for (const engine::Entity deeper : below(child))
        out.push_back(deeper);
    }
    return out;
  }
  // The first text node below `root` that reads `text`.
  static std::optional<engine::Entity> text_node(engine::Entity root, const std::string& text) {
    for (const engine::Entity e : below(root)) {
      const auto* shown = app_->world().get<engine::UiText>(e);
      if (shown && shown->text == text) return e;
    }
    return std::nullopt;
  }
  // Allows half a pixel on each side for rounding: in a frame from 100 to 150, a picture may span
  // 99.5 to 150.5.
  static bool inside(const engine::LayoutBox& inner, const engine::LayoutBox& outer) {
    return inner.position.x >= outer.position.x - 0.5f && inner.position.y >= outer.position.y - 0.5f &&
           inner.position.x + inner.size.x <= outer.position.x + outer.size.x + 0.5f &&
           inner.position.y + inner.size.y <= outer.position.y + outer.size.y + 0.5f;
  }
  // Glyph pixels over a text node's box: clearly brighter than the panels and slots behind the text.
  static int lit_pixels(const Shot& shot, engine::Entity text) {
    const engine::LayoutBox& b = box(text);
    int lit = 0;
    // Both ends are truncated to whole pixels, so a box at 10.6 with height 20 covers rows 10 to
    // 29. The width and height checks come before the pixel read, so a box reaching past the right
    // or bottom edge reads nothing there.
    for (int y = static_cast<int>(b.position.y); y < static_cast<int>(b.position.y + b.size.y); ++y)
      for (int x = static_cast<int>(b.position.x); x < static_cast<int>(b.position.x + b.size.x); ++x)
        lit += x < shot.width() && y < shot.height() && shot.at(x, y).luminance() > 90 ? 1 : 0;
    return lit;
  }

  static inline std::unique_ptr<engine::App> app_;
  static inline std::vector<Panel> panels_;
  static inline std::filesystem::path shot_;
  static inline PlayerData player_;
  static inline VendorShop shop_;
  static inline WorldState world_;
  static inline HouseChestState house_;
  static inline CorpseLootState loot_;
};

TEST_F(ItemWindowsShot, IconsSitInsideTheirFramesAndShowTheirPicture) {
  const Shot shot(shot_);
  ASSERT_TRUE(shot.loaded()) << shot_;
  const Rgb slot_background{20, 20, 26};
  int icons = 0;
  for (const auto& [entity, icon, image] :
       app_->world().query<engine::Entity, const IconPath, const engine::UiImage>()) {
    const auto* parent = app_->world().get<engine::Parent>(entity);
    ASSERT_NE(parent, nullptr);
    EXPECT_NE(image.image, engine::default_image) << icon.path;
    // An icon counts as sitting in a slot when its parent tracks the pointer; the others get only
    // the image check above.
    if (!app_->world().has<engine::PointerState>(parent->entity)) continue;  // coin icons beside their counts
    const engine::LayoutBox& frame = box(parent->entity);
    const engine::LayoutBox& picture = box(entity);
    EXPECT_TRUE(inside(picture, frame)) << icon.path;
    // Drawn: the middle of the icon is not the bare slot background.
    const int x = static_cast<int>(picture.position.x + picture.size.x / 2);
    const int y = static_cast<int>(picture.position.y + picture.size.y / 2);
    EXPECT_GT(distance(shot.at(x, y), slot_background), 30) << icon.path;
    ++icons;
  }
  // Without this minimum the test would pass when the query finds no icons at all.
  EXPECT_GE(icons, 20);
}

TEST_F(ItemWindowsShot, CountsPricesAndLoadingAreDrawn) {
  const Shot shot(shot_);
  ASSERT_TRUE(shot.loaded()) << shot_;
  // With in_slot set, the text must also lie within its parent's box.
  struct Case {
    const char* panel;
    const char* text;
    bool in_slot;
  };
  // Each text must equal a node's whole string, so "20" does not match "120". The loading text
  // spells its ellipsis as UTF-8 bytes.
  const Case cases[] = {
      {"inventory", "20", true},
      {"inventory", "123", false},
      {"vendor", "2s 50c", true},
      {"vendor", "100L+40S", false},
      {"vendor_loading", "Loading\xE2\x80\xA6", false},
      {"trade_chest", "All", false},
      {"house_chest", "Purse: 123g 45s 67c", false},
      {"corpse", "Looted 3c to your purse.", false},
      {"player", "HP: 42 / 60   Attack: 7 + 1d6 + 1d4   DPS: 3.5   Armor: 12", false},
  };
  for (const Case& c : cases) {
    const auto node = text_node(content_of(c.panel), c.text);
    // A missing text is reported and skipped, so the remaining cases are still checked.
    if (!node) {
      ADD_FAILURE() << c.panel << ": no text " << c.text;
      continue;
    }
    EXPECT_GT(lit_pixels(shot, *node), 8) << c.text;
    if (c.in_slot) {
      const auto* parent = app_->world().get<engine::Parent>(*node);
      ASSERT_NE(parent, nullptr);
      EXPECT_TRUE(inside(box(*node), box(parent->entity))) << c.text;
    }
  }
}

}  // namespace
}  // namespace client
