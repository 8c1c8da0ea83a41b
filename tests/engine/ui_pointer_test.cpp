/*
 * Drives a scripted cursor and mouse button over small UI trees and checks which nodes end up
 * hovered or pressed. Layout must exist before the pointer can hit anything, so the tests run one
 * frame first, then queue input on the fixture's script and run another frame before reading the
 * state. Sequences go through a list of steps in which the button and cursor carry over from one
 * step to the next. Other tests cover stacking order, change ticks and the cursor position within
 * a node.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/look.hpp"
#include "engine/ui/stacking.hpp"
#include "tests/engine/ui_fixture.hpp"

namespace engine {
namespace {

using ui_test::absolute_at;
using ui_test::sized;
using ui_test::UiFixture;

constexpr auto None = PointerState::None;
constexpr auto Hovered = PointerState::Hovered;
constexpr auto Pressed = PointerState::Pressed;

// One frame of a pointer sequence: what the pointer does, then the states expected after the frame.
struct Step {
  // Called just before the step's frame, so its events are handled in that frame.
  std::function<void(InputScript&)> input;
  // One state per node, in the order of the node list given to play().
  std::vector<PointerState> expected;
};

// Steps build on each other: a press lasts until a later step releases it, so reordering or
// removing a step changes what the following ones should expect.
void play(UiFixture& ui, const std::vector<Entity>& nodes, const std::vector<Step>& steps) {
  ui.frame();  // the first layout
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    steps[i].input(ui.script());
    ui.frame();
    // Guards the indexing below. It returns only from play(), so the calling test goes on with its
    // next block.
    ASSERT_EQ(nodes.size(), steps[i].expected.size());
    for (std::size_t n = 0; n < nodes.size(); ++n) {
      EXPECT_EQ(ui.state(nodes[n]), steps[i].expected[n]) << "node " << n;
    }
  }
}

std::function<void(InputScript&)> to(float x, float y) {
  return [x, y](InputScript& s) { s.cursor_to({x, y}); };
}
std::function<void(InputScript&)> press() {
  return [](InputScript& s) { s.press(MouseButton::Left); };
}
std::function<void(InputScript&)> release() {
  return [](InputScript& s) { s.release(MouseButton::Left); };
}
// A step with no events still needs a callable, since calling an empty std::function throws
// std::bad_function_call.
std::function<void(InputScript&)> idle() {
  return [](InputScript&) {};
}

// A window root at (100, 100) of 200 x 200 holding a slot at (50, 50) of 40 x 40 inside it.
struct WindowWithSlot {
  Entity root;
  Entity slot;
  explicit WindowWithSlot(UiFixture& ui) {
    root = ui.node(absolute_at(100, 100, 200, 200), PointerState::None);
    // Positioned relative to the window, so it covers 150 to 190 on both axes. Of the points used
    // below, (160, 160) is on the slot, while (120, 120) and (110, 110) are on the window only.
    slot = ui.child(root, absolute_at(50, 50, 40, 40), PointerState::None);
  }
};

TEST(UiPointer, PressDragReleaseOverNestedNodes) {
  {
    SCOPED_TRACE("press on the slot, drag out of the window, release outside");
    UiFixture ui;
    const WindowWithSlot w(ui);
    // The press lands on the slot and marks its ancestor too. Both then hold Pressed wherever the
    // cursor goes, even at (500, 500) outside the window, until the button is released.
    play(ui, {w.root, w.slot},
         {
             {to(160, 160), {Hovered, Hovered}},  // over the slot: the window is hovered too
             {to(120, 120), {Hovered, None}},     // over the window only
             {to(165, 165), {Hovered, Hovered}},
             {press(), {Pressed, Pressed}},
             {to(110, 110), {Pressed, Pressed}},  // pressed stays while held, also off the slot
             {to(500, 500), {Pressed, Pressed}},
             {idle(), {Pressed, Pressed}},
             {release(), {None, None}},  // released off both: cleared before the frame's systems
         });
  }
  {
    SCOPED_TRACE("press outside, drag onto the slot: hover only");
    UiFixture ui;
    const WindowWithSlot w(ui);
    // Pressed needs the button to go down over the node. Arriving with it already held only
    // hovers, and releasing it there changes nothing.
    play(ui, {w.root, w.slot},
         {
             {to(20, 20), {None, None}},
             {press(), {None, None}},
             {to(160, 160), {Hovered, Hovered}},
             {release(), {Hovered, Hovered}},
         });
  }
  {
    SCOPED_TRACE("press on the window, release over it, a click within one frame");
    UiFixture ui;
    const WindowWithSlot w(ui);
    // Pressing at (120, 120) captures the window alone, so the slot merely hovers when the cursor
    // reaches it. A press and release within one frame still shows as Pressed for that frame and
    // falls back to Hovered in the next, so a quick click is not lost.
    play(ui, {w.root, w.slot},
         {
             {to(120, 120), {Hovered, None}},
             {press(), {Pressed, None}},
             {to(160, 160), {Pressed, Hovered}},
             {release(), {Hovered, Hovered}},
             {[](InputScript& s) { s.click(MouseButton::Left); }, {Pressed, Pressed}},
             {idle(), {Hovered, Hovered}},
             {[](InputScript& s) { s.cursor_leave(); }, {None, None}},
         });
  }
}

TEST(UiPointer, StateIsWrittenOnlyWhenItChanges) {
  UiFixture ui;
  const WindowWithSlot w(ui);
  ui.frame();
  ui.script().cursor_to({160, 160});
  ui.frame();
  // Copied by value, so it keeps the tick of the change to Hovered for the comparisons after later
  // frames.
  const Tick hovered_at = ui.world().component_ticks<PointerState>(w.slot)->changed;
  // Still inside the slot, so the state stays Hovered. The two frames cover a moving cursor and
  // one at rest.
  ui.script().cursor_to({161, 161});
  ui.frame();
  ui.frame();
  EXPECT_EQ(ui.world().component_ticks<PointerState>(w.slot)->changed, hovered_at);
  ui.script().press(MouseButton::Left);
  ui.frame();
  // Shows that the tick does advance on a real change; otherwise the equality above could hold for
  // a tick that never moves.
  EXPECT_GT(ui.world().component_ticks<PointerState>(w.slot)->changed, hovered_at);
}

// The cursor picks a single topmost node, and only that node and its ancestors become hovered.
// Siblings and other roots under the same point stay None, even where their boxes contain the
// cursor.
TEST(UiPointer, HoverGoesToTheTopmostPickableNodeAndItsAncestorsOnly) {
  struct Case {
    std::string name;
    // Builds the scene; returns the nodes checked, with the cursor at (150, 150).
    std::function<std::vector<Entity>(UiFixture&)> build;
    std::vector<PointerState> expected;
  };
  const std::vector<Case> cases = {
      {"overlapping siblings: the later one",
       [](UiFixture& ui) {
         const Entity root = ui.node(absolute_at(0, 0, 400, 400));
         const Entity a = ui.child(root, absolute_at(100, 100, 100, 100), PointerState::None);
         const Entity b = ui.child(root, absolute_at(120, 120, 100, 100), PointerState::None);
         return std::vector<Entity>{a, b};
       },
       {None, Hovered}},
      {"a higher z-index lifts the earlier sibling",
       [](UiFixture& ui) {
         const Entity root = ui.node(absolute_at(0, 0, 400, 400));
         // Both siblings contain (150, 150) and the later one would win; a z-index of 1 against
         // none reverses that.
         const Entity a = ui.child(root, absolute_at(100, 100, 100, 100), PointerState::None, ZIndex{1});
         const Entity b = ui.child(root, absolute_at(120, 120, 100, 100), PointerState::None);
         return std::vector<Entity>{a, b};
       },
       {Hovered, None}},
      {"later roots cover earlier ones",
       [](UiFixture& ui) {
         const Entity a = ui.node(absolute_at(100, 100, 100, 100), PointerState::None);
         const Entity b = ui.node(absolute_at(100, 100, 100, 100), PointerState::None);
         return std::vector<Entity>{a, b};
       },
       {None, Hovered}},
      {"a global z-index lifts a node over later roots",
       [](UiFixture& ui) {
         // The child lies far outside this 10 x 10 holder and can still be hit. Its global z-index
         // competes with other roots, where a holder created first would otherwise lose to the
         // later one.
         const Entity holder = ui.node(absolute_at(0, 0, 10, 10));
         const Entity a =
             ui.child(holder, absolute_at(100, 100, 100, 100), PointerState::None, GlobalZIndex{50});
         const Entity b = ui.node(absolute_at(100, 100, 100, 100), PointerState::None);
         return std::vector<Entity>{a, b};
       },
       {Hovered, None}},
      {"a veil over buttons takes the pointer",
       [](UiFixture& ui) {
         const Entity root = ui.node(absolute_at(0, 0, 400, 400), PointerState::None);
         const Entity button = ui.child(root, absolute_at(100, 100, 100, 100), PointerState::None);
         UiNode veil = absolute_at(0, 0, 800, 600);
         // The veil has no PointerState and still blocks: being topmost is enough to take the hit.
         // It is a separate root, so neither the button nor its parent is an ancestor of the hit
         // node.
         ui.node(veil, BackgroundColor{{0, 0, 0, 0.5f}});
         return std::vector<Entity>{root, button};
       },
       {None, None}},
      {"a non-pickable overlay lets the pointer through",
       [](UiFixture& ui) {
         const Entity button = ui.node(absolute_at(100, 100, 100, 100), PointerState::None);
         // Created last and covering the whole window, this layer would win if it could be picked.
         // It stays None itself as well.
         const Entity layer = ui.node(absolute_at(0, 0, 800, 600), Pickable::ignore(), PointerState::None);
         return std::vector<Entity>{button, layer};
       },
       {Hovered, None}},
      {"a display-none subtree is skipped",
       [](UiFixture& ui) {
         const Entity button = ui.node(absolute_at(100, 100, 100, 100), PointerState::None);
         UiNode hidden = absolute_at(0, 0, 800, 600);
         hidden.display = Display::None;
         const Entity cover = ui.node(hidden, PointerState::None);
         // Display is not set on this child; it has to be skipped because its parent is hidden.
         const Entity inside = ui.child(cover, absolute_at(0, 0, 800, 600), PointerState::None);
         return std::vector<Entity>{button, cover, inside};
       },
       {Hovered, None, None}},
      {"a slot inside a window root: both",
       [](UiFixture& ui) {
         // The cursor is exactly on the slot's top left corner, so this also checks that those
         // edges belong to the node.
         const WindowWithSlot w(ui);
         return std::vector<Entity>{w.root, w.slot};
       },
       {Hovered, Hovered}},
      {"text inside a button hovers the button",
       [](UiFixture& ui) {
         UiNode button = absolute_at(100, 100, 100, 100);
         button.justify_content = JustifyContent::Center;
         button.align_items = AlignItems::Center;
         const Entity b = ui.node(button, PointerState::None);
         // Centered, it covers 105 to 195 and takes the hit itself. It has no PointerState, so the
         // hover shows only on the button, its ancestor.
         ui.child(b, sized(90, 90));
         return std::vector<Entity>{b};
       },
       {Hovered}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiFixture ui;
    const std::vector<Entity> nodes = c.build(ui);
    ui.frame();
    ui.script().cursor_to({150, 150});
    ui.frame();
    // `expected` must hold one state for each node that `build` returns, in the same order.
    for (std::size_t n = 0; n < nodes.size(); ++n)
      EXPECT_EQ(ui.state(nodes[n]), c.expected[n]) << "node " << n;
  }
}

TEST(UiPointer, PointerInNodeFollowsTheCursor) {
  UiFixture ui;
  const Entity view = ui.node(absolute_at(100, 100, 200, 100), PointerInNode{});
  ui.frame();
  // Normalized means relative to the node's box: (150 - 100) / 200 = 0.25 and (175 - 100) / 100 =
  // 0.75.
  ui.script().cursor_to({150, 175});
  ui.frame();
  const PointerInNode* inside = ui.world().get<PointerInNode>(view);
  ASSERT_TRUE(inside->normalized);
  EXPECT_FLOAT_EQ(inside->normalized->x, 0.25f);
  EXPECT_FLOAT_EQ(inside->normalized->y, 0.75f);
  EXPECT_TRUE(inside->over);
  // Beyond the right edge the value is not clamped: (350 - 100) / 200 = 1.25. `over` is what tells
  // inside from outside.
  ui.script().cursor_to({350, 175});
  ui.frame();
  EXPECT_FALSE(ui.world().get<PointerInNode>(view)->over);
  EXPECT_FLOAT_EQ(ui.world().get<PointerInNode>(view)->normalized->x, 1.25f);
  // With the cursor gone there is no position to report, so the optional becomes empty instead of
  // keeping its last value.
  ui.script().cursor_leave();
  ui.frame();
  EXPECT_FALSE(ui.world().get<PointerInNode>(view)->normalized);
}

}  // namespace
}  // namespace engine
