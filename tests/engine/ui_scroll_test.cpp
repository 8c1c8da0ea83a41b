#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/draw_list.hpp"
#include "engine/ui/look.hpp"
#include "tests/engine/ui_fixture.hpp"

namespace engine {
namespace {

using ui_test::absolute_at;
using ui_test::sized;
using ui_test::UiFixture;

// A 100 x 100 column at (0, 0) that scrolls vertically, with five 40 px rows (200 px of content).
struct ScrollList {
  Entity list;
  std::vector<Entity> rows;
  ScrollList(UiFixture& ui, float offset, JustifyContent justify = JustifyContent::Start, int count = 5) {
    UiNode style = absolute_at(0, 0, 100, 100);
    style.flex_direction = FlexDirection::Column;
    style.overflow = Overflow::scroll_y();
    style.justify_content = justify;
    list = ui.node(style, ScrollPosition{{25.0f, offset}});
    for (int i = 0; i < count; ++i) {
      rows.push_back(ui.child(list, sized(100, 40), PointerState::None, BackgroundColor{{1, 1, 1, 1}}));
    }
  }
};

TEST(UiScroll, OffsetIsClampedToTheScrollableRangeAndMovesTheContent) {
  struct Case {
    float asked;
    float kept;
  };
  for (const Case c : {Case{0, 0}, Case{30, 30}, Case{100, 100}, Case{500, 100}, Case{-20, 0}}) {
    SCOPED_TRACE(c.asked);
    UiFixture ui;
    const ScrollList s(ui, c.asked);
    ui.frame();
    const LayoutBox& box = ui.box(s.list);
    EXPECT_FLOAT_EQ(box.content_size.y, 200.0f);
    EXPECT_FLOAT_EQ(box.visible_size.y, 100.0f);
    EXPECT_FLOAT_EQ(box.scroll_range().y, 100.0f);
    const ScrollPosition& kept = *ui.world().get<ScrollPosition>(s.list);
    EXPECT_FLOAT_EQ(kept.offset.y, c.kept);
    EXPECT_FLOAT_EQ(kept.offset.x, 0.0f);  // the horizontal axis does not scroll
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
      EXPECT_FLOAT_EQ(ui.box(s.rows[i]).position.y, 40.0f * static_cast<float>(i) - c.kept);
    }
  }
}

TEST(UiScroll, ContentPackedToTheEndStartsAtTheTopWhenItOverflows) {
  {
    UiFixture ui;
    const ScrollList s(ui, 1e9f, JustifyContent::End);
    ui.frame();
    // Scrolled to the end, the newest row sits at the bottom of the box.
    EXPECT_FLOAT_EQ(ui.box(s.rows.back()).position.y + 40.0f, 100.0f);
    EXPECT_FLOAT_EQ(ui.box(s.rows.front()).position.y, -100.0f);
  }
  {
    UiFixture ui;
    const ScrollList s(ui, 0.0f, JustifyContent::End, 2);
    ui.frame();
    EXPECT_FLOAT_EQ(ui.box(s.rows[0]).position.y, 20.0f);
    EXPECT_FLOAT_EQ(ui.box(s.rows[1]).position.y, 60.0f);
    EXPECT_FLOAT_EQ(ui.box(s.list).scroll_range().y, 0.0f);
  }
}

TEST(UiScroll, ChildrenAreClippedForPickingAndDrawing) {
  UiFixture ui;
  const ScrollList s(ui, 30.0f);  // rows at -30, 10, 50, 90, 130
  ui.frame();
  for (const Entity row : s.rows) {
    EXPECT_EQ(ui.box(row).clip.min.y, 0.0f);
    EXPECT_EQ(ui.box(row).clip.max.y, 100.0f);
    EXPECT_LT(ui.box(row).clip.min.x, -1e6f);  // the horizontal axis is visible
  }
  struct Case {
    glm::vec2 cursor;
    int hovered;  // row index, -1 for none
  };
  for (const Case c : {Case{{50, 95}, 3}, Case{{50, 120}, -1}, Case{{50, 5}, 0}, Case{{50, 150}, -1}}) {
    SCOPED_TRACE(c.cursor.y);
    ui.script().cursor_to(c.cursor);
    ui.frame();
    for (int i = 0; i < static_cast<int>(s.rows.size()); ++i) {
      EXPECT_EQ(ui.state(s.rows[static_cast<std::size_t>(i)]),
                i == c.hovered ? PointerState::Hovered : PointerState::None)
          << "row " << i;
    }
  }
  // Drawing: rows wholly outside the box are left out, the others carry the box as their clip.
  const UiDrawList& list = *ui.world().resource<UiDrawList>();
  ASSERT_EQ(list.quads.size(), 4u);
  for (const UiQuad& quad : list.quads)
    EXPECT_EQ(quad.clip.max.y, 100.0f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(UiPixels, PhysicalAndUiPixelsByTheLayoutScale) {
  const struct {
    float window_scale_factor;
    float physical;
  } cases[] = {{1.0f, 62.4f}, {2.0f, 124.8f}};
  for (const auto& c : cases) {
    const float scale = ui_layout_scale(1.3f, c.window_scale_factor);
    EXPECT_NEAR(physical_from_ui(48.0f, scale), c.physical, 1e-4f);
    EXPECT_NEAR(ui_from_physical(c.physical, scale), 48.0f, 1e-4f);
    EXPECT_EQ(physical_from_ui(glm::vec2(48.0f, 0.0f), scale).x, physical_from_ui(48.0f, scale));
  }
  // A scale that is not a positive number counts as 1.
  EXPECT_EQ(ui_layout_scale(0.0f, 2.0f), 2.0f);
}

}  // namespace
}  // namespace engine
