#include "engine/window/sdl_clipboard.hpp"

#include <SDL.h>

#include <string>

namespace engine {

std::optional<ClipboardError> SdlClipboard::set_text(std::string_view text) {
  const std::string owned(text);
  if (SDL_SetClipboardText(owned.c_str()) != 0) return ClipboardError{SDL_GetError()};
  return std::nullopt;
}

}  // namespace engine
