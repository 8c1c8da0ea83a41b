#include "engine/window/headless.hpp"

#include <type_traits>
#include <utility>

#include "engine/ecs/messages.hpp"
#include "engine/input/events.hpp"
#include "engine/window/input_script.hpp"
#include "engine/window/window.hpp"

namespace engine {

void headless_window_system(OptionalResource<InputScript> script, OptionalResource<const Window> window,
                            Emit<KeyEvent> keys, Emit<MouseButtonEvent> buttons, Emit<WheelEvent> wheels,
                            Emit<MotionEvent> motions, Deferred commands) {
  if (!script || script->empty()) return;
  std::optional<std::optional<glm::vec2>> cursor;  // set when the script moved the cursor or took it away
  for (auto& happening : script->take_frame()) {
    std::visit(
        [&](auto&& item) {
          using Item = std::decay_t<decltype(item)>;
          if constexpr (std::is_same_v<Item, InputScript::CursorMove>) {
            cursor = item.physical;
          } else if constexpr (std::is_same_v<Item, InputScript::CursorLeave>) {
            cursor = std::optional<glm::vec2>();
          } else if constexpr (std::is_same_v<Item, KeyEvent>) {
            keys.emit(std::move(item));
          } else if constexpr (std::is_same_v<Item, MouseButtonEvent>) {
            buttons.emit(std::move(item));
          } else if constexpr (std::is_same_v<Item, WheelEvent>) {
            wheels.emit(std::move(item));
          } else {
            motions.emit(std::move(item));
          }
        },
        std::move(happening));
  }
  if (cursor && window) {
    commands.add([position = *cursor](World& world) {
      if (auto* state = world.resource_mut<Window>()) state->physical_cursor_position = position;
    });
  }
}

}  // namespace engine
