/*
 * Times the UI's layout and draw list systems over two synthetic trees, a long scrolling list and
 * a game HUD. Layout has to run before the draw list, which works from its result. Between runs
 * the systems keep state in the UiRetained resource, and the benchmarks steer how much work is
 * repeated by removing that resource, marking its trees for rebuilding or leaving it alone. Each
 * benchmark runs its systems once before timing, so that first-time work is not counted.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/assets/store.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/glyph_atlas.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/retained.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_font.hpp"
#include "engine/ui/ui_scale.hpp"
#include "engine/window/window.hpp"

namespace engine {
namespace {

// What the UI's systems read, as its plugin inserts them, over a 1920 x 1080 window at UI scale 1.3.
void add_ui_resources(World& world) {
  Window window;
  window.resolution = WindowResolution::logical(1920, 1080);
  world.insert_resource(window);
  world.insert_resource(UiScale{1.3f});
  world.init_resource<AssetStore<Image>>();
  world.init_resource<UiGlyphAtlas>();
  world.init_resource<UiDrawList>();
  UiFont font;
  // The font comes from a fixed system path, so the text measured here depends on that file being
  // installed.
  font.face = FontFace::open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  world.insert_resource(std::move(font));
}

// A scrolling list of 200 rows, each a label and four captioned buttons: 2,001 nodes, 1,000 texts.
void build_tree(World& world) {
  add_ui_resources(world);

  UiNode list;
  list.position_type = PositionType::Absolute;
  list.width = Val::percent(100);
  list.height = Val::percent(100);
  list.flex_direction = FlexDirection::Column;
  list.row_gap = Val::px(4);
  list.padding = UiRect::all(Val::px(6));
  // The rows need far more height than the window has: padding, border and gaps alone come to 200
  // x 10 + 199 x 4 = 2,796 px against 1,080, so most of the list lies outside the view.
  list.overflow = Overflow::scroll_y();
  const Entity root = world.spawn(list, BackgroundColor{{0.05f, 0.05f, 0.08f, 0.55f}}, ScrollPosition{});
  // Each row adds ten nodes: the line, its caption, four buttons and their four labels. With the
  // root that makes 200 x 10 + 1 = 2,001.
  for (int row = 0; row < 200; ++row) {
    UiNode line;
    line.column_gap = Val::px(6);
    line.align_items = AlignItems::Center;
    const Entity r = spawn_child(world, root, line);
    UiText caption;
    caption.text = "Row " + std::to_string(row) + ": a line of chat text";
    caption.font_size = 13.0f;
    spawn_child(world, r, UiNode{}, caption);
    for (int b = 0; b < 4; ++b) {
      UiNode button;
      button.padding = UiRect::px(10, 10, 4, 4);
      button.border = UiRect::all(Val::px(1));
      button.justify_content = JustifyContent::Center;
      button.align_items = AlignItems::Center;
      const Entity e = spawn_child(world, r, button, BackgroundColor{{0.25f, 0.28f, 0.30f, 1.0f}},
                                   BorderColor{{0.35f, 0.38f, 0.42f, 1.0f}}, BorderRadius::all(4));
      UiText label;
      // The four labels of a row read 1c, 11c, 21c and All.
      label.text = b == 3 ? "All" : std::to_string(b * 10 + 1) + "c";
      label.font_size = 11.0f;
      spawn_child(world, e, UiNode{}, label);
    }
  }
}

// Every iteration lays out the whole tree: nothing is kept from the run before.
void BM_UiLayout2000Nodes(benchmark::State& state) {
  World world;
  build_tree(world);
  ui_layout_system(world);
  for (auto _ : state) {
    // The setup never inserts this resource; the systems create it when it is absent, so it can be
    // dropped before each run.
    world.remove_resource<UiRetained>();
    ui_layout_system(world);
    benchmark::ClobberMemory();
  }
  state.counters["nodes"] = static_cast<double>(world.pool_of<UiNode>()->size());
}
BENCHMARK(BM_UiLayout2000Nodes)->Unit(benchmark::kMicrosecond);

void BM_UiDrawList2000Nodes(benchmark::State& state) {
  World world;
  build_tree(world);
  ui_layout_system(world);
  ui_draw_list_system(world);
  for (auto _ : state) {
    // Only the quads are marked stale, so the draw list is built anew from a layout that is kept
    // and not timed. The resource exists here because both systems have already run.
    for (UiTreeCache& tree : world.resource_mut<UiRetained>()->trees)
      tree.rebuild_quads = true;
    ui_draw_list_system(world);
    benchmark::ClobberMemory();
  }
  const UiDrawList& list = *world.resource<UiDrawList>();
  state.counters["quads"] = static_cast<double>(list.quads.size());
  state.counters["draw_calls"] = static_cast<double>(list.batches.size());
}
BENCHMARK(BM_UiDrawList2000Nodes)->Unit(benchmark::kMicrosecond);

// The HUD as the game shows it with every window open: a chat window with 100 lines and seven windows
// of slots, each slot with a caption: 584 nodes.
void build_hud(World& world) {
  add_ui_resources(world);

  // Spawns an absolutely placed window whose children stack in a column, and returns it so that
  // the caller can fill it.
  const auto window_node = [&world](float left, float top, float width, float height) {
    UiNode node;
    node.position_type = PositionType::Absolute;
    node.left = Val::px(left);
    node.top = Val::px(top);
    node.width = Val::px(width);
    node.height = Val::px(height);
    node.flex_direction = FlexDirection::Column;
    node.padding = UiRect::all(Val::px(6));
    node.border = UiRect::all(Val::px(1));
    node.row_gap = Val::px(4);
    return world.spawn(node, BackgroundColor{{0.08f, 0.08f, 0.1f, 0.9f}},
                       BorderColor{{0.4f, 0.4f, 0.45f, 1.0f}}, BorderRadius::all(6));
  };
  const auto caption = [](std::string text, float size) {
    UiText t;
    t.text = std::move(text);
    t.font_size = size;
    t.shadow = TextShadow{};
    return t;
  };

  const Entity chat = window_node(10, 600, 480, 300);
  spawn_child(world, chat, UiNode{}, caption("Chat", 14));
  UiNode lines;
  lines.flex_direction = FlexDirection::Column;
  // The list takes the height that the title and the input bar leave over, and its 100 lines
  // scroll inside it.
  lines.flex_grow = 1;
  lines.overflow = Overflow::scroll_y();
  const Entity list = spawn_child(world, chat, lines, ScrollPosition{});
  for (int i = 0; i < 100; ++i) {
    spawn_child(world, list, UiNode{},
                caption("[Wanderer] line " + std::to_string(i) + " of the chat so far", 13));
  }
  UiNode input;
  input.height = Val::px(22);
  const Entity bar = spawn_child(world, chat, input, BackgroundColor{{0.2f, 0.2f, 0.2f, 1.0f}});
  spawn_child(world, bar, UiNode{}, caption("say something", 13));

  for (int w = 0; w < 7; ++w) {
    // Four windows to a row, 190 px apart and 180 wide, with the second row 330 px lower. Window 5
    // lands at left 710, top 370. Starting at 520 keeps them clear of the chat, which ends at 490.
    const Entity panel =
        window_node(520.0f + 190.0f * static_cast<float>(w % 4), 40.0f + 330.0f * (w / 4), 180, 320);
    // The helper made a column. A wrapping row instead lets the full-width title bar take the
    // first line and the slots flow below it.
    world.get_mut<UiNode>(panel)->flex_wrap = FlexWrap::Wrap;
    world.get_mut<UiNode>(panel)->flex_direction = FlexDirection::Row;
    UiNode title_bar;
    title_bar.width = Val::percent(100);
    const Entity title = spawn_child(world, panel, title_bar, BackgroundColor{{0.15f, 0.15f, 0.2f, 1.0f}});
    spawn_child(world, title, UiNode{}, caption("Window " + std::to_string(w), 14));
    // Six windows of 33 slots and one of 31 make 229 slots of two nodes each. With 3 nodes per
    // window for panel, title bar and title, and 105 for the chat, the total is 458 + 21 + 105 =
    // 584.
    for (int slot = 0; slot < (w == 6 ? 31 : 33); ++slot) {
      UiNode cell;
      cell.width = Val::px(36);
      cell.height = Val::px(36);
      cell.justify_content = JustifyContent::End;
      cell.align_items = AlignItems::End;
      const Entity e = spawn_child(world, panel, cell, BackgroundColor{{0.25f, 0.25f, 0.3f, 1.0f}});
      spawn_child(world, e, UiNode{}, caption(std::to_string(slot + 1), 10));
    }
  }
}

// Names above the heads of other players: absolute roots, each one line of text.
std::vector<Entity> add_world_labels(World& world, int count) {
  std::vector<Entity> labels;
  for (int i = 0; i < count; ++i) {
    UiNode node;
    node.position_type = PositionType::Absolute;
    // A grid of 25 labels to a row. Label 499 is in column 24 and row 19, at left 1,680 and top
    // 760, still inside the window.
    node.left = Val::px(static_cast<float>(i % 25) * 70.0f);
    node.top = Val::px(static_cast<float>(i / 25) * 40.0f);
    UiText text;
    text.text = "Player " + std::to_string(i);
    text.font_size = 12.0f;
    labels.push_back(world.spawn(node, text));
  }
  return labels;
}

// One frame of the UI as the schedule runs it: the tick rises before each system.
void ui_frame(World& world) {
  // Raising the tick lets each system tell what was written since its own last run, including what
  // the system before it wrote.
  world.advance_change_tick();
  ui_layout_system(world);
  world.advance_change_tick();
  ui_draw_list_system(world);
}

void move_labels(World& world, const std::vector<Entity>& labels, int frame) {
  // The tick rises before the writes, so that they count as newer than the last frame's run of the
  // systems.
  world.advance_change_tick();
  for (const Entity e : labels) {
    UiNode& node = *world.get_mut<UiNode>(e);
    // Even frames move a label right by 1 and odd frames move it back, so labels change every
    // frame without drifting, however long the benchmark runs.
    node.left.value += frame % 2 == 0 ? 1.0f : -1.0f;
  }
}

// Frames of the HUD with `moving` world labels moving every frame. `full` forgets what the UI kept, so
// that each frame lays out and draws everything, as the comparison the kept frames are measured by.
void BM_Hud(benchmark::State& state, int moving, bool full) {
  World world;
  build_hud(world);
  const std::vector<Entity> labels = add_world_labels(world, moving);
  ui_frame(world);
  int frame = 0;
  for (auto _ : state) {
    // Without labels nothing is written, and the frame then costs only what it takes the systems
    // to find the tree unchanged.
    if (!labels.empty()) move_labels(world, labels, frame++);
    // This has to come before the frame, so that neither system finds anything kept.
    if (full) world.remove_resource<UiRetained>();
    ui_frame(world);
    benchmark::ClobberMemory();
  }
  state.counters["nodes"] = static_cast<double>(world.pool_of<UiNode>()->size());
  state.counters["quads"] = static_cast<double>(world.resource<UiDrawList>()->quads.size());
}
// The captured arguments are the number of moving labels and whether to forget the kept state. The
// runs with 500 labels have 584 + 500 = 1,084 nodes.
BENCHMARK_CAPTURE(BM_Hud, idle, 0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Hud, idle_full, 0, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Hud, moving_labels_500, 500, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Hud, moving_labels_500_full, 500, true)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
