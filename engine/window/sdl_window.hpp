#pragma once

#include <SDL.h>

#include <glm/vec2.hpp>

#include <memory>
#include <optional>
#include <string>

#include "engine/app/result.hpp"
#include "engine/window/present_mode_switch.hpp"
#include "engine/window/window.hpp"

namespace engine {

struct SdlOpenError {
  std::string message;
};

// One SDL window with its OpenGL 3.3 core context, current on the calling thread. It owns SDL's video
// subsystem for its lifetime.
class SdlWindow {
 public:
  // `hidden` opens it unmapped (benchmarks render offscreen through it).
  static Result<std::unique_ptr<SdlWindow>> open(const Window& record, bool hidden);
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow();

  // Pushes what systems changed in the record since the last call (title, size, mode, present mode)
  // and writes back what the platform reports (size, scale factor).
  void apply(Window& record);
  // Whether `apply` has anything to do: the record was changed, or the platform's size or scale moved.
  bool needs_apply(const Window& record) const;
  // The record's view after a resize by the user or the window manager.
  void read_size(Window& record);
  // SDL window coordinates to physical pixels.
  glm::vec2 to_physical(glm::vec2 window_position) const;

  glm::uvec2 drawable_size() const;
  void present() const;
  SDL_Window* handle() const { return window_; }

 private:
  struct Token {};

 public:
  explicit SdlWindow(Token) {}

 private:
  void apply_mode(WindowMode mode);
  void apply_present_mode(PresentMode mode);

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  Window applied_;
  PresentModeSwitch present_switch_;
};

}  // namespace engine
