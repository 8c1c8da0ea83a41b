#pragma once

#include <SDL.h>

#include <glm/vec2.hpp>

#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "engine/input/events.hpp"
#include "engine/input/key_code.hpp"

namespace engine {

// What one frame's SDL events mean to the engine, in the order they happened. Cursor positions are in
// SDL window coordinates; the backend scales them to physical pixels.
struct SdlCursorMoved {
  glm::vec2 window_position;
};
struct SdlCursorLeft {};
struct SdlCloseRequested {};
struct SdlResized {};
struct SdlFocusLost {};

using SdlHappening = std::variant<KeyEvent, MouseButtonEvent, WheelEvent, MotionEvent, SdlCursorMoved,
                                  SdlCursorLeft, SdlCloseRequested, SdlResized, SdlFocusLost>;

// SDL reports a typed character twice: a key-down and then a text event. A text event right after a
// press belongs to that press and is merged into it, so each character arrives once and named keys
// keep no text; a text event with no press of its own (an input method's composed text) becomes a key
// event of its own. Pure: needs no window or display.
std::vector<SdlHappening> translate_sdl_events(std::span<const SDL_Event> events);

std::optional<KeyCode> key_code_from_scancode(SDL_Scancode scancode);
std::optional<MouseButton> mouse_button_from_sdl(Uint8 button);

}  // namespace engine
