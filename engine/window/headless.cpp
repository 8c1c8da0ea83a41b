#include "engine/window/headless.hpp"

#include <type_traits>
#include <utility>

#include "engine/input/emit_input.hpp"
#include "engine/input/events.hpp"
#include "engine/window/input_script.hpp"
#include "engine/window/window.hpp"

namespace engine {

namespace {

void set_cursor(World& world, std::optional<glm::vec2> physical) {
  if (auto* window = world.resource_mut<Window>()) window->physical_cursor_position = physical;
}

}  // namespace

void headless_window_system(World& world) {
  auto* script = world.resource_mut<InputScript>();
  if (!script || script->empty()) return;
  for (auto& happening : script->take_frame()) {
    std::visit(
        [&world](auto&& item) {
          using Item = std::decay_t<decltype(item)>;
          if constexpr (std::is_same_v<Item, InputScript::CursorMove>) {
            set_cursor(world, item.physical);
          } else if constexpr (std::is_same_v<Item, InputScript::CursorLeave>) {
            set_cursor(world, std::nullopt);
          } else {
            emit_input(world, std::move(item));
          }
        },
        std::move(happening));
  }
}

}  // namespace engine
