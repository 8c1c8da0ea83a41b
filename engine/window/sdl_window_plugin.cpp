#include "engine/window/sdl_window_plugin.hpp"

#include <memory>
#include <type_traits>
#include <vector>

#include "engine/app/exit_request.hpp"
#include "engine/input/emit_input.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/render/gl_rendering.hpp"
#include "engine/window/gl_surface.hpp"
#include "engine/window/sdl_clipboard.hpp"
#include "engine/window/sdl_events.hpp"
#include "engine/window/sdl_window.hpp"
#include "engine/window/system_clipboard.hpp"

namespace engine {

namespace {

struct SdlBackend {
  std::shared_ptr<SdlWindow> window;
};

// A window that loses the keyboard never hears the releases: let go of what is held.
void release_held_keys(World& world) {
  const auto* keys = world.resource<InputState<KeyCode>>();
  if (!keys) return;
  for (std::size_t index = 1; index <= static_cast<std::size_t>(KeyCode::ContextMenu); ++index) {
    const auto code = static_cast<KeyCode>(index);
    if (keys->pressed(code)) emit_input(world, key_release(code));
  }
}

// Takes the window record for writing only when something changes, so that readers of the record
// see a change only when there is one.
void sdl_event_system(World& world) {
  auto* backend = world.resource_mut<SdlBackend>();
  if (!backend || !world.has_resource<Window>()) return;
  SdlWindow& window = *backend->window;
  if (window.needs_apply(*world.resource<Window>())) window.apply(*world.resource_mut<Window>());

  std::vector<SDL_Event> events;
  SDL_Event event;
  while (SDL_PollEvent(&event)) events.push_back(event);
  for (auto& happening : translate_sdl_events(events)) {
    std::visit(
        [&](auto&& item) {
          using Item = std::decay_t<decltype(item)>;
          if constexpr (std::is_same_v<Item, KeyEvent> || std::is_same_v<Item, MouseButtonEvent> ||
                        std::is_same_v<Item, WheelEvent> || std::is_same_v<Item, MotionEvent>) {
            emit_input(world, std::move(item));
          } else if constexpr (std::is_same_v<Item, SdlCursorMoved>) {
            const glm::vec2 physical = window.to_physical(item.window_position);
            if (world.resource<Window>()->physical_cursor_position != physical) {
              world.resource_mut<Window>()->physical_cursor_position = physical;
            }
          } else if constexpr (std::is_same_v<Item, SdlCursorLeft>) {
            if (world.resource<Window>()->physical_cursor_position) {
              world.resource_mut<Window>()->physical_cursor_position.reset();
            }
          } else if constexpr (std::is_same_v<Item, SdlCloseRequested>) {
            if (auto* exit = world.resource_mut<ExitRequest>()) exit->success();
          } else if constexpr (std::is_same_v<Item, SdlResized>) {
            if (window.needs_apply(*world.resource<Window>())) window.read_size(*world.resource_mut<Window>());
          } else {
            release_held_keys(world);
          }
        },
        std::move(happening));
  }
}

void sdl_present_system(World& world) {
  if (const auto* backend = world.resource<SdlBackend>()) backend->window->present();
}

}  // namespace

void SdlWindowPlugin::build(App& app) {
  // The window's GL context is what the renderer draws into.
  add_gl_rendering(app);
  add_input_messages(app);
  std::string error;
  std::shared_ptr<SdlWindow> window = SdlWindow::open(primary_window, false, error);
  if (!window) fatal("cannot open the window: " + error);
  SDL_StartTextInput();
  Window record = primary_window;
  window->read_size(record);
  GlSurface surface;
  surface.drawable_size = [window] { return window->drawable_size(); };
  surface.context_owner = window;
  app.insert_resource(std::move(record))
      .insert_resource(SdlBackend{window})
      .insert_resource(std::move(surface))
      .insert_resource(SystemClipboard{std::make_shared<SdlClipboard>()})
      .add_systems(First, system<sdl_event_system>())
      .add_systems(Last, system<sdl_present_system>().in_set<WindowPresent>());
}

}  // namespace engine
