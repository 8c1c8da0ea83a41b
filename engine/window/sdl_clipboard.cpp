/*
 * Hands text to SDL through an owned copy, because a string_view need not end in the NUL that SDL
 * expects.
 */
#include "engine/window/sdl_clipboard.hpp"

#include <SDL.h>

#include <string>

namespace engine {

Result<> SdlClipboard::set_text(std::string_view text) {
  const std::string owned(text);
  if (SDL_SetClipboardText(owned.c_str()) != 0) return Failure{SDL_GetError()};
  return {};
}

}  // namespace engine
