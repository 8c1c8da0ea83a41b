#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/store.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/glyph_atlas.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_font.hpp"
#include "engine/ui/ui_scale.hpp"
#include "engine/window/window.hpp"

namespace engine {
namespace {

// A scrolling list of 200 rows, each a label and four captioned buttons: 2,001 nodes, 1,000 texts.
void build_tree(World& world) {
  Window window;
  window.resolution = WindowResolution::logical(1920, 1080);
  world.insert_resource(window);
  world.insert_resource(UiScale{1.3f});
  world.init_resource<AssetStore<Image>>();
  world.init_resource<UiGlyphAtlas>();
  world.init_resource<UiDrawList>();
  UiFont font;
  font.face = FontFace::open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  world.insert_resource(std::move(font));

  UiNode list;
  list.position_type = PositionType::Absolute;
  list.width = Val::percent(100);
  list.height = Val::percent(100);
  list.flex_direction = FlexDirection::Column;
  list.row_gap = Val::px(4);
  list.padding = UiRect::all(Val::px(6));
  list.overflow = Overflow::scroll_y();
  const Entity root = world.spawn(list, BackgroundColor{{0.05f, 0.05f, 0.08f, 0.55f}}, ScrollPosition{});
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
      label.text = b == 3 ? "All" : std::to_string(b * 10 + 1) + "c";
      label.font_size = 11.0f;
      spawn_child(world, e, UiNode{}, label);
    }
  }
}

void BM_UiLayout2000Nodes(benchmark::State& state) {
  World world;
  build_tree(world);
  ui_layout_system(world);
  for (auto _ : state) {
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
    ui_draw_list_system(world);
    benchmark::ClobberMemory();
  }
  const UiDrawList& list = *world.resource<UiDrawList>();
  state.counters["quads"] = static_cast<double>(list.quads.size());
  state.counters["draw_calls"] = static_cast<double>(list.batches.size());
}
BENCHMARK(BM_UiDrawList2000Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
