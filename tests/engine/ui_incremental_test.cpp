/*
 * Compares the UI's incremental update with a layout done from scratch, and checks how little work
 * a frame does when little has changed. The first test applies one mutation after another to a
 * varied tree, captures a frame's result, drops the retained state and compares with a second
 * frame. The second test reads work counters and change ticks after an idle frame, a moved label
 * and a new colour. Both run one frame first, so there is retained state to reuse.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/store.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/retained.hpp"
#include "engine/ui/stacking.hpp"
#include "tests/engine/ui_fixture.hpp"

namespace engine {
namespace {

using ui_test::absolute_at;
using ui_test::label;
using ui_test::sized;
using ui_test::UiFixture;

// Everything the layout and the draw list hand on, for comparing two runs.
struct Result {
  std::vector<std::pair<Entity, LayoutBox>> boxes;
  UiStack stack;
  UiDrawList list;
  // Compares floats exactly, with no tolerance: the incremental path has to arrive at equal
  // numbers, not close ones.
  friend bool operator==(const Result&, const Result&) = default;
};

// Copies everything out, because the next frame may overwrite the components and resources it
// reads.
Result result_of(World& world) {
  Result out;
  for (auto [e, node, box] : world.query<Entity, const UiNode, const LayoutBox>())
    out.boxes.emplace_back(e, box);
  // Sorting by entity keeps the comparison independent of the order in which the query visits
  // them.
  std::sort(out.boxes.begin(), out.boxes.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  out.stack = *world.resource<UiStack>();
  out.list = *world.resource<UiDrawList>();
  return out;
}

// A few windows as the HUD has them: a chat window with a scrolling list of lines, a bar of slots in a
// flex row, an icon that is still loading, a menu lifted above the others, and a world label.
struct Hud {
  Entity chat, list, bar, slot, icon, menu, popup, name_label;
  std::vector<Entity> lines;
  Handle<Image> icon_image = make_handle<Image>();
};

Hud build_hud(UiFixture& ui) {
  Hud hud;
  UiNode chat = absolute_at(10, 300, 300, 200);
  chat.flex_direction = FlexDirection::Column;
  chat.padding = UiRect::all(Val::px(4));
  chat.border = UiRect::all(Val::px(1));
  hud.chat = ui.node(chat, BackgroundColor{{0.1f, 0.1f, 0.1f, 0.8f}}, BorderColor{{1, 1, 1, 1}},
                     BorderRadius::all(4));
  ui.child(hud.chat, UiNode{}, label("Chat", 14));
  UiNode list;
  list.flex_direction = FlexDirection::Column;
  list.flex_grow = 1;
  list.height = Val::px(120);
  list.overflow = Overflow::scroll_y();
  hud.list = ui.child(hud.chat, list, ScrollPosition{});
  for (int i = 0; i < 12; ++i) {
    hud.lines.push_back(
        ui.child(hud.list, UiNode{}, label("line " + std::to_string(i) + " of the chat", 13)));
  }

  UiNode bar = absolute_at(200, 540, 400, 50);
  bar.column_gap = Val::px(4);
  bar.align_items = AlignItems::Center;
  hud.bar = ui.node(bar, BackgroundColor{{0.2f, 0.2f, 0.25f, 1.0f}});
  for (int i = 0; i < 4; ++i) {
    const Entity slot = ui.child(hud.bar, sized(40, 40), BackgroundColor{{0.3f, 0.3f, 0.3f, 1.0f}});
    // The second of four slots, so widening it also affects the slots and the icon that follow it
    // in the row.
    if (i == 1) hud.slot = slot;
  }
  UiNode icon;  // auto-sized: it takes the image's size once the image is there
  hud.icon = ui.child(hud.bar, icon, BackgroundColor{{0.5f, 0.1f, 0.1f, 1.0f}}, UiImage{hud.icon_image});

  UiNode menu = absolute_at(500, 20, 200, 150);
  menu.flex_direction = FlexDirection::Column;
  hud.menu = ui.node(menu, BackgroundColor{{0.15f, 0.15f, 0.2f, 1.0f}});
  ui.child(hud.menu, UiNode{}, label("Menu", 16));
  // Starts 100 px left of its parent, so it spans x from 400 to 580 while the menu spans 500 to
  // 700. A mutation later turns its global z from 5 to -1.
  UiNode popup = absolute_at(-100, 40, 180, 60);
  hud.popup = ui.child(hud.menu, popup, BackgroundColor{{0.4f, 0.4f, 0.1f, 1.0f}}, GlobalZIndex{5});
  ui.child(hud.popup, UiNode{}, label("Popup", 12));

  // The zero sizes are replaced just below by automatic ones, so that the text decides how large
  // the label is.
  UiNode name = absolute_at(380, 200, 0, 0);
  name.width = Val::automatic();
  name.height = Val::automatic();
  hud.name_label = ui.node(name, label("Wanderer", 15));
  return hud;
}

Image pixels(uint32_t width, uint32_t height) {
  Image image;
  image.width = width;
  image.height = height;
  // The size_t operand comes first so that the product is not computed in 32 bits.
  image.pixels.assign(std::size_t{width} * height * 4, 255);
  return image;
}

TEST(UiIncremental, EveryChangeGivesWhatAFullLayoutGives) {
  UiFixture ui;
  // Not const: the mutations hold it by reference, and the one that spawns a node appends to its
  // lines.
  Hud hud = build_hud(ui);
  ui.frame();
  World& world = ui.world();

  using Mutation = std::function<void(World&)>;
  const std::vector<std::pair<std::string, Mutation>> mutations = {
      {"text edit",
       [&](World& w) { w.get_mut<UiText>(hud.lines[3])->text = "an edited, much longer line of chat"; }},
      {"width in a flex row", [&](World& w) { w.get_mut<UiNode>(hud.slot)->width = Val::px(70); }},
      {"label moved", [&](World& w) { w.get_mut<UiNode>(hud.name_label)->left = Val::px(410); }},
      {"node spawned",
       [&](World& w) { hud.lines.push_back(spawn_child(w, hud.list, UiNode{}, label("a new line", 13))); }},
      {"node despawned", [&](World& w) { despawn_recursive(w, hud.lines[0]); }},
      {"re-parented to another root", [&](World& w) { set_parent(w, hud.lines[5], hud.menu); }},
      {"display none", [&](World& w) { w.get_mut<UiNode>(hud.list)->display = Display::None; }},
      {"display back", [&](World& w) { w.get_mut<UiNode>(hud.list)->display = Display::Flex; }},
      {"global z changed", [&](World& w) { w.get_mut<GlobalZIndex>(hud.popup)->value = -1; }},
      {"root added later",
       [&](World& w) {
         w.spawn(absolute_at(100, 100, 50, 50), BackgroundColor{{0, 1, 0, 1}}, ZIndex{2});
       }},
      {"scrolled", [&](World& w) { w.get_mut<ScrollPosition>(hud.list)->offset.y = 30.0f; }},
      {"ui scale", [&](World& w) { w.resource_mut<UiScale>()->scale = 1.3f; }},
      {"window resized",
       [&](World& w) { w.resource_mut<Window>()->resolution = WindowResolution::logical(1024, 700); }},
      {"image arrived",
       [&](World& w) { w.resource_mut<AssetStore<Image>>()->insert(hud.icon_image, pixels(24, 16)); }},
      {"background colour",
       [&](World& w) {
         w.get_mut<BackgroundColor>(hud.bar)->color = {0.9f, 0.1f, 0.1f, 1.0f};
       }},
      {"border radius removed", [&](World& w) { w.remove<BorderRadius>(hud.chat); }},
      {"image released", [&](World& w) { w.resource_mut<AssetStore<Image>>()->remove(hud.icon_image); }},
  };
  for (const auto& [name, mutate] : mutations) {
    SCOPED_TRACE(name);
    mutate(world);
    ui.frame();
    const Result incremental = result_of(world);
    // Without the retained state the next frame has nothing to reuse and lays out the whole tree.
    // What it rebuilds is also the starting point for the next mutation.
    world.remove_resource<UiRetained>();
    ui.frame();
    EXPECT_TRUE(incremental == result_of(world));
  }
}

TEST(UiIncremental, AnIdleFrameDoesNothingAndAMovedLabelLaysOutOnlyItself) {
  UiFixture ui;
  const Hud hud = build_hud(ui);
  ui.frame();
  World& world = ui.world();
  // Stays bound across the frames below, so the resource must not be removed here as it is in the
  // test above.
  const UiRetained& kept = *world.resource<UiRetained>();
  // Nothing was retained before the first frame, so its count covers every UiNode in the world.
  EXPECT_EQ(kept.nodes_laid_out, world.pool_of<UiNode>()->size());

  // Read between the two frames, to separate the writes of building and first layout from those of
  // the idle frame.
  const Tick before = world.change_tick();
  ui.frame();
  // The counters describe the latest frame and are not running totals, or they would still hold
  // the first frame's work.
  EXPECT_EQ(kept.nodes_laid_out, 0u);
  EXPECT_EQ(kept.nodes_drawn_anew, 0u);
  // Limits the Changed queries to the idle frame; the spawns and the first layout fall before it.
  const SystemTicks since{before, world.change_tick()};
  EXPECT_EQ(world.query<Changed<LayoutBox>>(since).count(), 0u);
  EXPECT_EQ(world.query<Changed<UiTextLayout>>(since).count(), 0u);
  EXPECT_EQ(world.query<Changed<ScrollPosition>>(since).count(), 0u);
  EXPECT_EQ(world.query<Changed<PointerState>>(since).count(), 0u);
  // A changed tick no later than this one means that the idle frame did not write the resource.
  EXPECT_LE(world.resource_ticks<UiStack>()->changed, before);
  EXPECT_LE(world.resource_ticks<UiDrawList>()->changed, before);

  // The label is an absolutely placed root without children, so moving it leaves every other node
  // where it was.
  world.get_mut<UiNode>(hud.name_label)->left = Val::px(420);
  ui.frame();
  EXPECT_EQ(kept.nodes_laid_out, 1u);
  EXPECT_EQ(kept.nodes_drawn_anew, 1u);

  // A colour redraws its tree and lays nothing out.
  world.get_mut<BackgroundColor>(hud.menu)->color = {0, 0, 1, 1};
  ui.frame();
  EXPECT_EQ(kept.nodes_laid_out, 0u);
  // Tests for more than zero and not an exact number, since the menu's descendants may be redrawn
  // along with it.
  EXPECT_GT(kept.nodes_drawn_anew, 0u);
}

}  // namespace
}  // namespace engine
