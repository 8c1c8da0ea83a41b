/*
 * Plays one frame of the script per run: key, button, wheel and motion events go straight out
 * through the emitters, while cursor changes are folded into one position that a deferred command
 * writes to the window.
 */
#include "engine/window/headless.hpp"

#include <type_traits>
#include <utility>

#include "engine/input/emit_input.hpp"
#include "engine/window/input_script.hpp"
#include "engine/window/window.hpp"

namespace engine {

void headless_window_system(OptionalResource<InputScript> script, OptionalResource<const Window> window,
                            InputEmitters input, Deferred commands) {
  if (!script || script->empty()) return;
  std::optional<std::optional<glm::vec2>> cursor;  // set when the script moved the cursor or took it away
  for (auto& happening : script->take_frame()) {
    std::visit(
        [&](auto&& item) {
          using Item = std::decay_t<decltype(item)>;
          if constexpr (std::is_same_v<Item, InputScript::CursorMove>) {
            cursor = item.physical;
          } else if constexpr (std::is_same_v<Item, InputScript::CursorLeave>) {
            // Assigning std::nullopt would clear the outer optional, and the leave would look like
            // no cursor change.
            cursor = std::optional<glm::vec2>();
          } else {
            input.emit(std::move(item));
          }
        },
        std::move(happening));
  }
  // The last change wins: a move to (5, 5) and then a leave writes an empty position.
  if (cursor && window) {
    commands.add([position = *cursor](World& world) {
      if (auto* state = world.resource_mut<Window>()) state->physical_cursor_position = position;
    });
  }
}

}  // namespace engine
