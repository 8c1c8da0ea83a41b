/*
 * Opens the desktop window while the app is being built, then runs it with two systems. The one in
 * First drains SDL's queue, emits input events and queues changes to the world. The one in Last
 * presents the frame. Both reach the window through a backend resource whose shared pointer is
 * also held by the GL surface and by queued commands. The event system reads the window record but
 * writes it only through those commands.
 */
#include "engine/window/sdl_window_plugin.hpp"

#include <memory>
#include <optional>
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
void release_held_keys(const InputState<KeyCode>* keys, InputEmitters& out) {
  // Without key state there is nothing to compare against, so no releases are emitted.
  if (!keys) return;
  // Index 0 is skipped and ContextMenu is the last code tested, so a key code numbered after
  // ContextMenu would not be released here.
  for (std::size_t index = 1; index <= static_cast<std::size_t>(KeyCode::ContextMenu); ++index) {
    const auto code = static_cast<KeyCode>(index);
    if (keys->pressed(code)) out.emit(key_release(code));
  }
}

// The window record is changed through commands, and only when something changes, so that its readers
// see a change only when there is one.
void sdl_event_system(OptionalResource<const SdlBackend> backend, OptionalResource<const Window> record,
                      OptionalResource<const InputState<KeyCode>> keys, InputEmitters input,
                      Deferred commands) {
  // Returning here also skips the polling below, so events stay in SDL's queue while either
  // resource is absent.
  if (!backend || !record) return;
  // The commands below capture this copy, which keeps the window alive until they have run.
  const std::shared_ptr<SdlWindow> window = backend->window;
  if (window->needs_apply(*record)) {
    commands.add([window](World& world) {
      if (auto* state = world.resource_mut<Window>()) window->apply(*state);
    });
  }
  // The outer optional says whether the batch touched the cursor, the inner one where it ended up.
  // A move followed by a leave ends as a set outer value holding an empty inner one.
  std::optional<std::optional<glm::vec2>> cursor;  // set when the cursor moved or left
  std::vector<SDL_Event> events;
  SDL_Event event;
  while (SDL_PollEvent(&event))
    events.push_back(event);
  for (auto& happening : translate_sdl_events(events)) {
    std::visit(
        [&](auto&& item) {
          using Item = std::decay_t<decltype(item)>;
          if constexpr (std::is_same_v<Item, KeyEvent> || std::is_same_v<Item, MouseButtonEvent> ||
                        std::is_same_v<Item, WheelEvent> || std::is_same_v<Item, MotionEvent>) {
            input.emit(std::move(item));
          } else if constexpr (std::is_same_v<Item, SdlCursorMoved>) {
            cursor = std::optional(window->to_physical(item.window_position));
          } else if constexpr (std::is_same_v<Item, SdlCursorLeft>) {
            // Assigning std::nullopt here would clear the outer optional instead, and the leave
            // would be lost.
            cursor = std::optional<glm::vec2>();
          } else if constexpr (std::is_same_v<Item, SdlCloseRequested>) {
            commands.add([](World& world) {
              if (auto* exit = world.resource_mut<ExitRequest>()) exit->success();
            });
          } else if constexpr (std::is_same_v<Item, SdlResized>) {
            // The comparison runs when the command does, on read-only access. Mutable access is
            // taken only if the record differs from the window.
            commands.add([window](World& world) {
              const Window* state = world.resource<Window>();
              if (state && window->needs_apply(*state)) window->read_size(*world.resource_mut<Window>());
            });
          } else {
            // This branch takes every event type not named above, so a new type from the
            // translator needs its own branch or it will release the keys.
            release_held_keys(keys.get(), input);
          }
        },
        std::move(happening));
  }
  // However many moves a batch holds, at most one command results, carrying the last position.
  if (cursor && *cursor != record->physical_cursor_position) {
    commands.add([position = *cursor](World& world) {
      if (auto* state = world.resource_mut<Window>()) state->physical_cursor_position = position;
    });
  }
}

void sdl_present_system(OptionalResource<const SdlBackend> backend) {
  if (backend) backend->window->present();
}

}  // namespace

void SdlWindowPlugin::build(App& app) {
  // The window's GL context is what the renderer draws into.
  add_gl_rendering(app);
  add_input_messages(app);
  Result<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(primary_window, false);
  // The value is taken on the next line without another check, which relies on fatal not
  // returning.
  if (!opened) fatal("cannot open the window: " + opened.error());
  std::shared_ptr<SdlWindow> window = std::move(opened.value());
  // SDL delivers text input events only while text input is active.
  SDL_StartTextInput();
  Window record = primary_window;
  // Done before the record becomes a resource, so systems start with the size read from the window
  // rather than the requested one. The plugin's own primary_window keeps the request.
  window->read_size(record);
  GlSurface surface;
  // The size is asked of the window at each call, so a resize needs no update of the surface.
  surface.drawable_size = [window] { return window->drawable_size(); };
  surface.context_owner = window;
  app.insert_resource(std::move(record))
      .insert_resource(SdlBackend{window})
      .insert_resource(std::move(surface))
      .insert_resource(SystemClipboard{std::make_shared<SdlClipboard>()})
      .add_systems(First, system<sdl_event_system>())
      .declare_set<WindowPresent>()
      .add_systems(Last, system<sdl_present_system>().in_set<WindowPresent>());
}

}  // namespace engine
