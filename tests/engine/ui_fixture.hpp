/*
 * Sets up a headless app with the window, input and UI plugins, and offers builders for the nodes
 * and labels that UI tests lay out. A test constructs the fixture, spawns entities with node and
 * child, runs an update with frame, and then reads the components left on those entities.
 */
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/ui/ui_scale.hpp"
#include "engine/window/headless_window_plugin.hpp"
#include "engine/window/input_script.hpp"
#include "engine/window/window.hpp"

namespace engine::ui_test {

// The font every UI test measures with (the build installs it).
inline const std::filesystem::path dejavu_sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A headless app with the UI over an 800 x 600 window at scale factor 1.
struct UiFixture {
  App app;

  explicit UiFixture(float ui_scale = 1.0f) {
    Window window;
    window.resolution = WindowResolution::logical(800, 600);
    // A fixed clock keeps frame times independent of the machine running the test.
    app.use_manual_clock(std::chrono::milliseconds(16));
    app.add_plugin(HeadlessWindowPlugin{window});
    app.add_plugin(InputPlugin{});
    app.add_plugin(UiPlugin({dejavu_sans}));
    // Comes after the plugins because the resource is dereferenced at once and must exist, and
    // before the first frame so that its layout already uses the scale.
    app.world().resource_mut<UiScale>()->scale = ui_scale;
  }

  World& world() { return app.world(); }
  InputScript& script() { return *app.world().resource_mut<InputScript>(); }

  template <class... C>
  Entity node(const UiNode& style, C&&... extra) {
    return world().spawn(style, std::forward<C>(extra)...);
  }
  template <class... C>
  Entity child(Entity parent, const UiNode& style, C&&... extra) {
    const Entity e = world().spawn(style, std::forward<C>(extra)...);
    set_parent(world(), e, parent);
    return e;
  }

  void frame() { app.update(); }
  // Dereferenced without a check, here and in state, so the entity must already carry the
  // component.
  const LayoutBox& box(Entity e) { return *world().get<LayoutBox>(e); }
  PointerState state(Entity e) { return *world().get<PointerState>(e); }
};

inline UiNode sized(float w, float h) {
  UiNode n;
  n.width = Val::px(w);
  n.height = Val::px(h);
  return n;
}

inline UiText label(std::string text, float font_size) {
  UiText t;
  t.text = std::move(text);
  t.font_size = font_size;
  return t;
}

// Zero for w or h means a fixed size of zero, not an automatic one; a caller that wants the
// content to decide must reset both afterwards.
inline UiNode absolute_at(float left, float top, float w, float h) {
  UiNode n = sized(w, h);
  n.position_type = PositionType::Absolute;
  n.left = Val::px(left);
  n.top = Val::px(top);
  return n;
}

}  // namespace engine::ui_test
