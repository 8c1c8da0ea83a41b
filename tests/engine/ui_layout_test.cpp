/*
 * Compares the boxes that UI layout produces with rectangles worked out by hand, and checks text
 * measuring, line breaking, justification, shaping and the shaping cache. Most box tests hand a
 * table of cases to one runner, which builds the tree in a fresh fixture, runs a frame and reads
 * back the LayoutBox of the returned nodes. Expected boxes are in window coordinates and physical
 * pixels, so a child's rectangle includes its parent's offset and the UI scale. The text tests
 * share a gtest fixture that opens the font first and takes expected sizes from direct
 * measurements rather than fixed numbers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/font_face.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_layout.hpp"
#include "engine/ui/ui_font.hpp"
#include "tests/engine/ui_fixture.hpp"

namespace engine {
namespace {

using ui_test::absolute_at;
using ui_test::sized;
using ui_test::UiFixture;

// Position is measured from the window's corner, not from the parent, and the size includes
// padding and border but not margin.
struct Rect {
  float x, y, w, h;
};

struct LayoutCase {
  // Shown through SCOPED_TRACE when a check fails, which is how a failure in a table is tied to
  // its case.
  std::string name;
  // Builds the tree and returns the nodes whose boxes are checked, in the order of `expected`.
  std::function<std::vector<Entity>(UiFixture&)> build;
  // Needs one entry per node returned by `build`; run_cases compares the counts before it indexes.
  std::vector<Rect> expected;
};

UiNode container(float w, float h, FlexDirection direction = FlexDirection::Row) {
  UiNode n = sized(w, h);
  n.flex_direction = direction;
  return n;
}

// Three children of fixed sizes in a 300 x 100 container shaped by `shape`.
std::function<std::vector<Entity>(UiFixture&)> three_in(std::function<void(UiNode&)> shape,
                                                        std::vector<UiNode> kids = {
                                                            sized(50, 20), sized(60, 30), sized(40, 10)}) {
  // Captures by value because the returned function runs later in run_cases, after the arguments
  // of three_in are gone.
  return [shape, kids](UiFixture& ui) {
    UiNode parent = container(300, 100);
    shape(parent);
    const Entity root = ui.node(parent);
    // The container goes first, so expected[0] is the parent's box and the children follow in
    // creation order.
    std::vector<Entity> out{root};
    for (const UiNode& kid : kids)
      out.push_back(ui.child(root, kid));
    return out;
  };
}

// An absolute node with the given insets and size (auto where left empty).
UiNode inset(Val left, Val right, Val top, Val bottom, Val width, Val height) {
  UiNode n;
  n.position_type = PositionType::Absolute;
  n.left = left;
  n.right = right;
  n.top = top;
  n.bottom = bottom;
  n.width = width;
  n.height = height;
  return n;
}

// Builds, lays out and checks the cases one after another. The ASSERT checks return from this
// function, so a wrong node count or a missing LayoutBox also skips the cases after it, while a
// wrong coordinate only records a failure and goes on.
void run_cases(const std::vector<LayoutCase>& cases, float ui_scale = 1.0f) {
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per case keeps the nodes of one case from becoming extra roots in the next.
    UiFixture ui(ui_scale);
    const std::vector<Entity> nodes = c.build(ui);
    // Boxes are read only after a frame has run, and a single frame must be enough to lay out the
    // whole tree.
    ui.frame();
    ASSERT_EQ(nodes.size(), c.expected.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      SCOPED_TRACE("node " + std::to_string(i));
      const LayoutBox* box = ui.world().get<LayoutBox>(nodes[i]);
      // Must stop here on null, since the checks below dereference the box.
      ASSERT_NE(box, nullptr);
      EXPECT_NEAR(box->position.x, c.expected[i].x, 0.01f);
      EXPECT_NEAR(box->position.y, c.expected[i].y, 0.01f);
      EXPECT_NEAR(box->size.x, c.expected[i].w, 0.01f);
      EXPECT_NEAR(box->size.y, c.expected[i].h, 0.01f);
    }
  }
}

// The default children are 50, 60 and 40 wide, 150 in total, which leaves 150 of the 300 free.
// Center starts at 150 / 2 = 75 and end at 150. Space between splits the free room into two gaps
// of 75, giving x = 0, 50 + 75 = 125 and 125 + 60 + 75 = 260. Cross alignment works on the height
// of 100: the 30 high child sits at (100 - 30) / 2 = 35 when centered and at 70 when aligned to
// the end.
TEST(UiLayout, FlexDirectionJustifyAlignAndGapsPlaceChildren) {
  const auto column = [](UiNode& n) { n.flex_direction = FlexDirection::Column; };
  // The gap cases add to the running position: with a column gap of 10 the row starts its children
  // at 0, 60 and 130, and with a row gap of 14 the column starts them at 0, 34 and 78. Combined
  // with space between, the gap counts toward the spacing instead of adding to it: (300 - 150 -
  // 20) / 2 + 10 is 75 again, so the positions match the case without a gap.
  run_cases({
      {"row",
       three_in([](UiNode&) {}),
       {{0, 0, 300, 100}, {0, 0, 50, 20}, {50, 0, 60, 30}, {110, 0, 40, 10}}},
      {"column", three_in(column), {{0, 0, 300, 100}, {0, 0, 50, 20}, {0, 20, 60, 30}, {0, 50, 40, 10}}},
      {"justify center",
       three_in([](UiNode& n) { n.justify_content = JustifyContent::Center; }),
       {{0, 0, 300, 100}, {75, 0, 50, 20}, {125, 0, 60, 30}, {185, 0, 40, 10}}},
      {"justify end",
       three_in([](UiNode& n) { n.justify_content = JustifyContent::End; }),
       {{0, 0, 300, 100}, {150, 0, 50, 20}, {200, 0, 60, 30}, {260, 0, 40, 10}}},
      {"justify space between",
       three_in([](UiNode& n) { n.justify_content = JustifyContent::SpaceBetween; }),
       {{0, 0, 300, 100}, {0, 0, 50, 20}, {125, 0, 60, 30}, {260, 0, 40, 10}}},
      {"column justify end",
       three_in([](UiNode& n) {
         // The heights add up to 20 + 30 + 10 = 60, so the stack starts at 100 - 60 = 40.
         n.flex_direction = FlexDirection::Column, n.justify_content = JustifyContent::End;
       }),
       {{0, 0, 300, 100}, {0, 40, 50, 20}, {0, 60, 60, 30}, {0, 90, 40, 10}}},
      {"align start",
       three_in([](UiNode& n) { n.align_items = AlignItems::Start; }),
       {{0, 0, 300, 100}, {0, 0, 50, 20}, {50, 0, 60, 30}, {110, 0, 40, 10}}},
      {"align center",
       three_in([](UiNode& n) { n.align_items = AlignItems::Center; }),
       {{0, 0, 300, 100}, {0, 40, 50, 20}, {50, 35, 60, 30}, {110, 45, 40, 10}}},
      {"align end",
       three_in([](UiNode& n) { n.align_items = AlignItems::End; }),
       {{0, 0, 300, 100}, {0, 80, 50, 20}, {50, 70, 60, 30}, {110, 90, 40, 10}}},
      {"align stretch fills auto heights only",
       three_in([](UiNode&) {}, {[] {
                                   // Height stays auto here, so stretch fills it to the
                                   // container's 100, while the sibling with a fixed height of 30
                                   // keeps it. The shape function is empty, so the case also pins
                                   // stretch as the default alignment.
                                   UiNode n;
                                   n.width = Val::px(50);
                                   return n;
                                 }(),
                                 sized(60, 30),
                                 [] {
                                   UiNode n;
                                   n.width = Val::px(40);
                                   return n;
                                 }()}),
       {{0, 0, 300, 100}, {0, 0, 50, 100}, {50, 0, 60, 30}, {110, 0, 40, 100}}},
      {"column stretch fills widths",
       three_in(column, {[] {
                           // In a column the cross axis is the width, so the auto width grows to
                           // 300 and the fixed 60 stays.
                           UiNode n;
                           n.height = Val::px(20);
                           return n;
                         }(),
                         sized(60, 30)}),
       {{0, 0, 300, 100}, {0, 0, 300, 20}, {0, 20, 60, 30}}},
      {"column gap in a row",
       three_in([](UiNode& n) { n.column_gap = Val::px(10); }),
       {{0, 0, 300, 100}, {0, 0, 50, 20}, {60, 0, 60, 30}, {130, 0, 40, 10}}},
      {"row gap in a column",
       three_in([](UiNode& n) { n.flex_direction = FlexDirection::Column, n.row_gap = Val::px(14); }),
       {{0, 0, 300, 100}, {0, 0, 50, 20}, {0, 34, 60, 30}, {0, 78, 40, 10}}},
      {"space between with a gap",
       three_in(
           [](UiNode& n) { n.justify_content = JustifyContent::SpaceBetween, n.column_gap = Val::px(10); }),
       {{0, 0, 300, 100}, {0, 0, 50, 20}, {125, 0, 60, 30}, {260, 0, 40, 10}}},
  });
}

TEST(UiLayout, EdgesPercentAbsoluteMinMaxGrowAndDisplayNone) {
  run_cases({
      {"padding, border and margin",
       [](UiFixture& ui) {
         // The container's 200 x 100 already includes its padding and border, so these move the
         // children inward without enlarging it. The content starts at x = 2 + 10 = 12 and y = 2 +
         // 8 = 10.
         UiNode parent = container(200, 100);
         parent.padding = UiRect::px(10, 4, 8, 0);
         parent.border = UiRect::all(Val::px(2));
         const Entity root = ui.node(parent);
         UiNode kid = sized(50, 20);
         // Margins add to the content origin: x = 12 + 5 = 17 and y = 10 + 3 = 13. The right
         // margin pushes the next child to 17 + 50 + 7 = 74, but the top margin does not move it,
         // so it stays at y = 10.
         kid.margin = UiRect::px(5, 7, 3, 0);
         const Entity a = ui.child(root, kid);
         const Entity b = ui.child(root, sized(10, 10));
         return std::vector<Entity>{root, a, b};
       },
       {{0, 0, 200, 100}, {17, 13, 50, 20}, {74, 10, 10, 10}}},
      {"auto size wraps content with padding and border",
       [](UiFixture& ui) {
         // With no size set, the box wraps its row: 30 + 20 wide and as high as the taller child,
         // 40. Padding and border add 8 on each side, giving 66 x 56.
         UiNode parent;
         parent.position_type = PositionType::Absolute;
         parent.padding = UiRect::all(Val::px(7));
         parent.border = UiRect::all(Val::px(1));
         parent.align_items = AlignItems::Start;
         const Entity root = ui.node(parent);
         const Entity a = ui.child(root, sized(30, 10));
         const Entity b = ui.child(root, sized(20, 40));
         return std::vector<Entity>{root, a, b};
       },
       {{0, 0, 66, 56}, {8, 8, 30, 10}, {38, 8, 20, 40}}},
      {"percent of a fixed parent's content box",
       [](UiFixture& ui) {
         // Percentages resolve against what is left inside the padding: 50% of 400 - 20 is 190,
         // and 25% of 200 - 20 is 45.
         UiNode parent = container(400, 200);
         parent.padding = UiRect::all(Val::px(10));
         const Entity root = ui.node(parent);
         UiNode kid;
         kid.width = Val::percent(50);
         kid.height = Val::percent(25);
         const Entity a = ui.child(root, kid);
         return std::vector<Entity>{root, a};
       },
       {{0, 0, 400, 200}, {10, 10, 190, 45}}},
      {"absolute children at each edge and stretched between two",
       [](UiFixture& ui) {
         // Insets count from inside the border, an area of 396 x 296 starting at (102, 52). That
         // puts the first child at (102 + 10, 52 + 20) = (112, 72).
         UiNode parent = absolute_at(100, 50, 400, 300);
         parent.border = UiRect::all(Val::px(2));
         parent.padding = UiRect::all(Val::px(20));  // absolute children ignore it
         const Entity root = ui.node(parent);
         const Entity top_left = ui.child(root, absolute_at(10, 20, 50, 40));
         // Right and bottom insets place the far edges, so the near corner is found by subtracting
         // the size as well: x = 102 + 396 - 10 - 50 = 438.
         const Entity br = ui.child(root, inset({}, Val::px(10), {}, Val::px(20), Val::px(50), Val::px(40)));
         // Both horizontal insets with an auto width make the width the remainder: 396 - 10 - 30 =
         // 356.
         const Entity wide = ui.child(root, inset(Val::px(10), Val::px(30), Val::px(0), {}, {}, Val::px(10)));
         // The same rule on the vertical axis: 296 - 4 - 4 = 288.
         const Entity tall = ui.child(root, inset({}, Val::px(1), Val::px(4), Val::px(4), Val::px(5), {}));
         // A percent inset uses the same area inside the border, so 50% is 198 and x is 102 + 198
         // = 300.
         const Entity middle =
             ui.child(root, inset(Val::percent(50), {}, Val::px(8), {}, Val::px(10), Val::px(10)));
         return std::vector<Entity>{root, top_left, br, wide, tall, middle};
       },
       {{100, 50, 400, 300},
        {112, 72, 50, 40},
        {100 + 2 + 396 - 10 - 50, 50 + 2 + 296 - 20 - 40, 50, 40},
        {112, 52, 356, 10},
        {100 + 2 + 396 - 1 - 5, 56, 5, 288},
        {100 + 2 + 198, 60, 10, 10}}},
      {"absolute root over the window, stretched by its insets",
       [](UiFixture& ui) {
         // A root resolves its insets against the fixture's 800 x 600 window. Zero insets left and
         // right stretch it to 800, and the bottom inset puts its top at 600 - 46 - 22 = 532.
         return std::vector<Entity>{ui.node(inset(Val::px(0), Val::px(0), {}, Val::px(46), {}, Val::px(22)))};
       },
       {{0, 600 - 46 - 22, 800, 22}}},
      {"min and max",
       [](UiFixture& ui) {
         UiNode parent = container(600, 100);
         // Start keeps the auto-height child at its own height; the default stretch would size it
         // from the container and the minimum would not be tested.
         parent.align_items = AlignItems::Start;
         const Entity root = ui.node(parent);
         // Clamped from 500 to 200 before the siblings are placed, so the next child starts at x =
         // 200.
         UiNode capped = sized(500, 20);
         capped.max_width = Val::px(200);
         UiNode raised = sized(10, 5);
         raised.min_width = Val::px(40);
         raised.min_height = Val::px(30);
         // It has no content, so its auto height would be 0 and the minimum raises it to 12. The
         // maximum, 50% of 100, is not reached.
         UiNode tall;
         tall.width = Val::px(10);
         tall.max_height = Val::percent(50);
         tall.min_height = Val::px(12);
         return std::vector<Entity>{root, ui.child(root, capped), ui.child(root, raised),
                                    ui.child(root, tall)};
       },
       {{0, 0, 600, 100}, {0, 0, 200, 20}, {200, 0, 40, 30}, {240, 0, 10, 12}}},
      {"flex grow shares the free space by weight, up to max",
       [](UiFixture& ui) {
         // The fixed child leaves 240 for weights 1 + 2 + 1, so one unit is 60 and the growing
         // children are offered 60, 120 and 60. The last is cut to its maximum of 20, and the 40
         // it gives up stay empty rather than being shared out again, so the others keep 60 and
         // 120.
         const Entity root = ui.node(container(300, 50));
         UiNode fixed = sized(60, 10);
         UiNode one = sized(0, 10);
         one.flex_grow = 1;
         UiNode two = sized(0, 10);
         two.flex_grow = 2;
         UiNode capped = sized(0, 10);
         capped.flex_grow = 1;
         capped.max_width = Val::px(20);
         return std::vector<Entity>{ui.child(root, fixed), ui.child(root, one), ui.child(root, two),
                                    ui.child(root, capped)};
       },
       {{0, 0, 60, 10}, {60, 0, 60, 10}, {120, 0, 120, 10}, {240, 0, 20, 10}}},
      {"display none takes no room",
       [](UiFixture& ui) {
         const Entity root = ui.node(container(300, 50));
         const Entity a = ui.child(root, sized(50, 10));
         UiNode gone = sized(70, 10);
         // The next child must start at 50, right after the first, as if this 70 px wide node were
         // not there.
         gone.display = Display::None;
         ui.child(root, gone);
         const Entity c = ui.child(root, sized(30, 10));
         return std::vector<Entity>{a, c};
       },
       {{0, 0, 50, 10}, {50, 0, 30, 10}}},
      {"nested three deep",
       [](UiFixture& ui) {
         // Offsets build up level by level. The root's content starts at (30, 40); the left margin
         // of 3 moves the middle column to x = 33, and its padding of 5 starts its children at x =
         // 38.
         UiNode outer = absolute_at(20, 30, 400, 400);
         outer.padding = UiRect::all(Val::px(10));
         const Entity root = ui.node(outer);
         UiNode middle;
         middle.flex_direction = FlexDirection::Column;
         middle.padding = UiRect::all(Val::px(5));
         middle.margin = UiRect::px(3, 0, 0, 0);
         const Entity a = ui.child(root, middle);
         ui.child(a, sized(100, 10));
         UiNode inner;
         inner.border = UiRect::all(Val::px(2));
         inner.align_items = AlignItems::Start;
         // Its y is 40 + 5 + 10 = 55, below the first child. It stretches to that sibling's width
         // of 100, and its height is the leaf's 20 plus 2 of margin and 4 of border, 26.
         const Entity b = ui.child(a, inner);
         UiNode leaf = sized(20, 20);
         leaf.margin = UiRect::all(Val::px(1));
         // Border and margin shift the leaf by 2 + 1 on both axes, from (38, 55) to (41, 58).
         const Entity c = ui.child(b, leaf);
         return std::vector<Entity>{root, a, b, c};
       },
       // The middle column stretches to the root's content height (380); its width is its widest child.
       {{20, 30, 400, 400}, {33, 40, 110, 380}, {38, 55, 100, 26}, {41, 58, 20, 20}}},
  });
}

TEST(UiLayout, DisplayNoneSubtreeIsMarkedNotDisplayed) {
  UiFixture ui;
  const Entity root = ui.node(container(100, 100));
  UiNode hidden = sized(10, 10);
  hidden.display = Display::None;
  const Entity gone = ui.child(root, hidden);
  // This node keeps the default display; it counts as not displayed only because its parent is
  // hidden.
  const Entity below = ui.child(gone, sized(5, 5));
  ui.frame();
  EXPECT_TRUE(ui.box(root).displayed);
  EXPECT_FALSE(ui.box(gone).displayed);
  EXPECT_FALSE(ui.box(below).displayed);
  // Only the parent is changed, yet the next frame has to bring back both the parent and its
  // child.
  ui.world().get_mut<UiNode>(gone)->display = Display::Flex;
  ui.frame();
  EXPECT_TRUE(ui.box(gone).displayed);
  EXPECT_TRUE(ui.box(below).displayed);
}

// A line breaks before the child that would exceed the width, and gaps count toward the line.
// Three buttons need 60 * 3 + 5 * 2 = 190 of 200, while a fourth would need 255, so it opens a
// second line at y = 30 + 5 = 35.
TEST(UiLayout, WrappingRowOfButtonsKeepsFiveEachWay) {
  run_cases({{"five buttons in 200 px",
              [](UiFixture& ui) {
                UiNode row = container(200, 100);
                row.flex_wrap = FlexWrap::Wrap;
                row.column_gap = Val::px(5);
                row.row_gap = Val::px(5);
                row.align_items = AlignItems::Start;
                const Entity root = ui.node(row);
                std::vector<Entity> out;
                for (int i = 0; i < 5; ++i)
                  out.push_back(ui.child(root, sized(60, 30)));
                return out;
              },
              {{0, 0, 60, 30}, {65, 0, 60, 30}, {130, 0, 60, 30}, {0, 35, 60, 30}, {65, 35, 60, 30}}},
             {"auto-width wrapping row inside a fixed parent",
              [](UiFixture& ui) {
                const Entity root = ui.node(container(130, 100, FlexDirection::Column));
                // The row has no width of its own; it stretches to the column's 130 and must wrap
                // at that width. Two buttons need 125 and three would need 190, so the auto height
                // has to cover two lines: 30 + 5 + 30 = 65.
                UiNode row;
                row.flex_wrap = FlexWrap::Wrap;
                row.column_gap = Val::px(5);
                row.row_gap = Val::px(5);
                const Entity r = ui.child(root, row);
                std::vector<Entity> out{r};
                for (int i = 0; i < 3; ++i)
                  out.push_back(ui.child(r, sized(60, 30)));
                return out;
              },
              {{0, 0, 130, 65}, {0, 0, 60, 30}, {65, 0, 60, 30}, {0, 35, 60, 30}}}});
}

TEST(UiLayout, UiScaleEnlargesEveryLength) {
  run_cases({{"scale 1.3",
              [](UiFixture& ui) {
                // Pixel lengths are multiplied by 1.3: the position 12 becomes 15.6, the width 220
                // becomes 286 and the padding 8 becomes 10.4.
                UiNode panel = absolute_at(12, 12, 220, 70);
                panel.padding = UiRect::all(Val::px(8));
                panel.flex_direction = FlexDirection::Column;
                panel.row_gap = Val::px(4);
                const Entity root = ui.node(panel);
                UiNode bar;
                // The percentage applies to the parent's scaled content width, 286 - 20.8 = 265.2,
                // and is not scaled a second time.
                bar.width = Val::percent(100);
                bar.height = Val::px(10);
                const Entity a = ui.child(root, bar);
                const Entity b = ui.child(root, bar);
                return std::vector<Entity>{root, a, b};
              },
              {{15.6f, 15.6f, 286, 91},
               {15.6f + 10.4f, 15.6f + 10.4f, 286 - 20.8f, 13},
               {26, 26 + 13 + 5.2f, 265.2f, 13}}}},
            1.3f);
}

// Text sizes come from the font itself, so they are checked against a direct measurement.
class UiTextLayoutTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests
  // dereference font_ without checking it.
  void SetUp() override {
    font_ = FontFace::open(ui_test::dejavu_sans);
    ASSERT_TRUE(font_) << "DejaVu Sans is not installed";
  }
  // Without a width there is no wrapping limit, so only explicit newlines break the text.
  glm::vec2 measure(const std::string& text, float px, std::optional<float> width = std::nullopt) {
    return measure_text(*font_, text, px, width);
  }
  std::optional<FontFace> font_;
};

TEST_F(UiTextLayoutTest, TextNodesTakeTheirMeasuredSizeAndWrapAtTheWidthTheyHave) {
  UiFixture ui;
  const float line = font_->metrics(20.0f).line_height;
  EXPECT_NEAR(line, 20.0f * 2384.0f / 2048.0f, 0.01f);  // DejaVu Sans' line spacing

  // Auto size: one line, and explicit line breaks.
  const Entity single = ui.node(UiNode{}, ui_test::label("Hello", 20.0f));
  UiNode at_right;
  at_right.position_type = PositionType::Absolute;
  at_right.top = Val::px(100);
  const Entity two_lines = ui.node(at_right, ui_test::label("T=(+0.00)\nS=1.00", 12.5f));
  // Wrapping at a max width that fits "aaa bbb" but not "aaa bbb ccc".
  const float fits = measure("aaa bbb", 16.0f).x + 1.0f;
  UiNode tooltip;
  tooltip.position_type = PositionType::Absolute;
  tooltip.top = Val::px(200);
  // The maximum applies to the whole box, so the padding of 8 on both sides is added to leave
  // `fits` for the text.
  tooltip.max_width = Val::px(fits + 16.0f);
  tooltip.padding = UiRect::all(Val::px(8));
  const Entity box = ui.node(tooltip);
  const Entity wrapped = ui.child(box, UiNode{}, ui_test::label("aaa bbb ccc", 16.0f));
  ui.frame();

  EXPECT_NEAR(ui.box(single).size.x, measure("Hello", 20.0f).x, 0.01f);
  EXPECT_NEAR(ui.box(single).size.y, line, 0.01f);
  // Does not rely on measure(), so it still fails if measuring and layout were both to return
  // zero.
  EXPECT_GT(ui.box(single).size.x, 40.0f);
  EXPECT_NEAR(ui.box(two_lines).size.y, 2.0f * font_->metrics(12.5f).line_height, 0.01f);
  EXPECT_NEAR(ui.box(two_lines).size.x, measure("T=(+0.00)", 12.5f).x, 0.01f);
  // The box takes the width of its widest line, without the space at the break, and not the width
  // it was allowed.
  EXPECT_NEAR(ui.box(wrapped).size.x, measure("aaa bbb", 16.0f).x, 0.01f);
  EXPECT_NEAR(ui.box(wrapped).size.y, 2.0f * font_->metrics(16.0f).line_height, 0.01f);
  EXPECT_NEAR(ui.box(box).size.x, measure("aaa bbb", 16.0f).x + 16.0f, 0.01f);
  EXPECT_NEAR(ui.box(wrapped).position.x, 8.0f, 0.01f);

  // Scaled text is measured at its physical size.
  UiFixture scaled(1.3f);
  // The expected font size is 20 * 1.3 = 26. Measuring at 20 and scaling the result is not what
  // this checks.
  const Entity big = scaled.node(UiNode{}, ui_test::label("Hello", 20.0f));
  scaled.frame();
  EXPECT_NEAR(scaled.box(big).size.x, measure("Hello", 26.0f).x, 0.01f);
  EXPECT_NEAR(scaled.box(big).size.y, font_->metrics(26.0f).line_height, 0.01f);
}

TEST_F(UiTextLayoutTest, LinesFollowTheNodesJustification) {
  // Measured without a limit, so 280 - width is the free room that the justification hands out.
  const float width = measure("Mining 40%", 13.0f).x;
  // `share` is the part of the free room that ends up before the line: none, half or all of it.
  for (const auto& [justify, share] :
       {std::pair{JustifyContent::Start, 0.0f}, std::pair{JustifyContent::Center, 0.5f},
        std::pair{JustifyContent::End, 1.0f}}) {
    SCOPED_TRACE(share);
    UiFixture ui;
    const Entity bar = ui.node(sized(280, 22));
    // Stretched between the bar's edges, its line placed by its justification.
    UiNode label = inset(Val::px(0), Val::px(0), Val::px(2), {}, {}, {});
    label.justify_content = justify;
    const Entity text = ui.child(bar, label, ui_test::label("Mining 40%", 13.0f));
    ui.frame();
    // Justification must not shrink the node; it moves the glyphs within the full 280.
    EXPECT_FLOAT_EQ(ui.box(text).size.x, 280.0f);
    const UiTextLayout& laid = *ui.world().get<UiTextLayout>(text);
    // Must stop on an empty run, since front() below needs a glyph.
    ASSERT_FALSE(laid.layout.glyphs.empty());
    EXPECT_NEAR(laid.layout.glyphs.front().pen.x, (280.0f - width) * share, 0.5f);
  }
}

TEST_F(UiTextLayoutTest, LinesBreakAtSpacesAndLongWordsKeepALineOfTheirOwn) {
  const float px = 14.0f;
  const float a = measure("alpha", px).x;
  const float ab = measure("alpha beta", px).x;
  struct Case {
    std::string text;
    std::optional<float> width;
    std::size_t lines;
    float widest;
  };
  // A line that fits exactly stays whole, and one pixel less breaks it at the space. A word wider
  // than the limit is not split and keeps its full width, far beyond the 10 px allowed. Trailing
  // spaces add no width, and the blank line between two newlines still counts as a line.
  const std::vector<Case> cases = {
      {"alpha beta", std::nullopt, 1, ab},
      {"alpha beta", ab, 1, ab},
      {"alpha beta", ab - 1.0f, 2, measure("beta", px).x > a ? measure("beta", px).x : a},
      {"alphabetagamma", 10.0f, 1, measure("alphabetagamma", px).x},
      {"alpha  ", std::nullopt, 1, a},
      {"alpha\n\nbeta", std::nullopt, 3, a},
      {"", std::nullopt, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TextLayout layout = layout_text(*font_, c.text, px, c.width);
    EXPECT_EQ(layout.lines.size(), c.lines);
    EXPECT_NEAR(layout.size.x, c.widest, 0.01f);
    EXPECT_NEAR(layout.size.y, static_cast<float>(c.lines) * font_->metrics(px).line_height, 0.01f);
    // Compared exactly, without a tolerance: measuring alone and doing the full layout have to
    // give the same size for the same limit.
    EXPECT_EQ(measure(c.text, px, c.width), layout.size);
  }
}

TEST_F(UiTextLayoutTest, UnusableFontSizesTakeNoRoomAndDrawNothing) {
  // NaN compares false with every number, so a plain check for px <= 0 would not catch it, and 1e9
  // is positive and finite, so it needs an upper limit.
  for (const float px : {0.0f, -12.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), 1e9f}) {
    SCOPED_TRACE(px);
    EXPECT_EQ(measure("Hello", px), glm::vec2(0.0f, 0.0f));
    EXPECT_TRUE(font_->shape("Hello", px).empty());
    EXPECT_FALSE(font_->rasterize(43, px));
  }
}

TEST_F(UiTextLayoutTest, TypographicSymbolsShapeToRealGlyphs) {
  const std::string text = "— … ∞ ★ ·";
  const auto& glyphs = font_->shape(text, 12.0f);
  // The text takes 18 bytes in UTF-8, so a count of nine shows one glyph per character rather than
  // per byte. It also rules out symbols merged into one glyph.
  ASSERT_EQ(glyphs.size(), 9u);  // five symbols and four spaces
  // Glyph index 0 is the font's placeholder for characters it does not have.
  for (const ShapedGlyph& g : glyphs)
    EXPECT_NE(g.glyph, 0u) << "missing glyph at byte " << g.cluster;
  for (const ShapedGlyph& g : glyphs)
    EXPECT_GT(g.advance, 0.0f);
}

TEST_F(UiTextLayoutTest, ShapingIsCachedPerTextAndSizeAndTrimmedWhenUnused) {
  const auto& first = font_->shape("Connect", 22.0f);
  // Compares addresses, not contents: the second call has to return the cached run itself.
  EXPECT_EQ(&first, &font_->shape("Connect", 22.0f));
  font_->shape("Connect", 18.0f);
  // Three calls but two entries, because the size is part of the key and the repeated 22 px call
  // added nothing.
  EXPECT_EQ(font_->cached_runs(), 2u);
  font_->trim_cache();  // both were used since the last trim
  EXPECT_EQ(font_->cached_runs(), 2u);
  // Only the 22 px run is used after the first trim, so the second trim drops the 18 px one.
  font_->shape("Connect", 22.0f);
  font_->trim_cache();
  EXPECT_EQ(font_->cached_runs(), 1u);
}

}  // namespace
}  // namespace engine
