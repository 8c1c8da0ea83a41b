/*
 * Owns an SDL window and its GL context and keeps them in step with a `Window` record. `open`
 * creates both, `apply` compares the record with `applied_`, the last state dealt with, and pushes
 * the differences, and `read_size` then copies the platform's real size and scale back into both.
 * `needs_apply` makes the same comparisons without changing anything.
 */
#include "engine/window/sdl_window.hpp"

#include <algorithm>
#include <cmath>

#include "engine/log/event.hpp"

namespace engine {

namespace {

int to_int(std::uint32_t value) {
  // The cap keeps the cast within int: 4,000,000,000 becomes 32768 instead of a negative size.
  return static_cast<int>(std::min<std::uint32_t>(value, 1u << 15));
}

}  // namespace

Result<std::unique_ptr<SdlWindow>> SdlWindow::open(const Window& record, bool hidden) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return Failure{SDL_GetError()};
  }
  // Created before the steps that can fail, so each early return below runs the destructor, which
  // frees what exists and balances the SDL_InitSubSystem call.
  auto window = std::make_unique<SdlWindow>(Token{});
  // SDL reads these attributes while creating the window and context, so they must be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  window->window_ = SDL_CreateWindow(record.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     to_int(record.resolution.physical_width),
                                     to_int(record.resolution.physical_height), flags);
  if (!window->window_) {
    return Failure{SDL_GetError()};
  }
  window->context_ = SDL_GL_CreateContext(window->window_);
  if (!window->context_) {
    return Failure{SDL_GetError()};
  }
  SDL_GL_MakeCurrent(window->window_, window->context_);
  // Holds the requested size, not the real one; where they differ, `needs_apply` stays true until
  // `read_size` has run.
  window->applied_ = record;
  window->apply_mode(record.mode);
  window->apply_present_mode(record.present_mode);
  return window;
}

SdlWindow::~SdlWindow() {
  // The context goes before its window, and both before the video subsystem. Either may be null
  // after a failed `open`.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::apply(Window& record) {
  if (record.title != applied_.title) {
    SDL_SetWindowTitle(window_, record.title.c_str());
    applied_.title = record.title;
  }
  if (record.mode != applied_.mode) {
    apply_mode(record.mode);
    // Recorded even if SDL refused the mode, so a refusal is warned about once per change and not
    // on every call.
    applied_.mode = record.mode;
  }
  // Compared with the last known size, not the live one, so a resize by the user is not mistaken
  // for a request and undone.
  const bool resized = record.resolution.physical_width != applied_.resolution.physical_width ||
                       record.resolution.physical_height != applied_.resolution.physical_height;
  // In the fullscreen modes a requested size is not pushed, and `read_size` below overwrites it
  // with the actual one.
  if (resized && record.mode == WindowMode::Windowed) {
    // SDL sizes windows in its own coordinates, which differ from pixels on high-density screens.
    const glm::vec2 ratio = to_physical({1.0f, 1.0f});
    // With two pixels per window unit, a request for 1600 pixels sets a width of 800.
    SDL_SetWindowSize(window_, static_cast<int>(std::lround(record.resolution.physical_width / ratio.x)),
                      static_cast<int>(std::lround(record.resolution.physical_height / ratio.y)));
  }
  if (record.present_mode != applied_.present_mode) {
    apply_present_mode(record.present_mode);
    applied_.present_mode = record.present_mode;
  }
  read_size(record);
}

bool SdlWindow::needs_apply(const Window& record) const {
  const glm::uvec2 size = drawable_size();
  return record.title != applied_.title || record.mode != applied_.mode ||
         record.present_mode != applied_.present_mode ||
         record.resolution.physical_width != applied_.resolution.physical_width ||
         record.resolution.physical_height != applied_.resolution.physical_height ||
         record.resolution.physical_width != size.x || record.resolution.physical_height != size.y ||
         record.resolution.scale_factor != to_physical({1.0f, 1.0f}).x;
}

void SdlWindow::read_size(Window& record) {
  const glm::uvec2 size = drawable_size();
  const glm::vec2 ratio = to_physical({1.0f, 1.0f});
  if (record.resolution.physical_width != size.x) record.resolution.physical_width = size.x;
  if (record.resolution.physical_height != size.y) record.resolution.physical_height = size.y;
  // The horizontal ratio alone stands for the scale.
  if (record.resolution.scale_factor != ratio.x) record.resolution.scale_factor = ratio.x;
  // Without this, the next `apply` would see the platform's new size as a change made in the
  // record and push it back.
  applied_.resolution = record.resolution;
}

glm::vec2 SdlWindow::to_physical(glm::vec2 window_position) const {
  int window_w = 0;
  int window_h = 0;
  SDL_GetWindowSize(window_, &window_w, &window_h);
  const glm::uvec2 pixels = drawable_size();
  // Avoids dividing by zero; the position is returned unscaled, which amounts to a ratio of 1.
  if (window_w <= 0 || window_h <= 0) return window_position;
  return {window_position.x * static_cast<float>(pixels.x) / static_cast<float>(window_w),
          window_position.y * static_cast<float>(pixels.y) / static_cast<float>(window_h)};
}

glm::uvec2 SdlWindow::drawable_size() const {
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(window_, &width, &height);
  // A negative value would wrap to a huge unsigned size, so it becomes 0.
  return {static_cast<unsigned>(std::max(width, 0)), static_cast<unsigned>(std::max(height, 0))};
}

void SdlWindow::present() const {
  SDL_GL_SwapWindow(window_);
}

void SdlWindow::apply_mode(WindowMode mode) {
  // Zero flags return the window to windowed mode.
  Uint32 flags = 0;
  if (mode == WindowMode::BorderlessFullscreen) flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (mode == WindowMode::Fullscreen) flags = SDL_WINDOW_FULLSCREEN;
  if (SDL_SetWindowFullscreen(window_, flags) != 0) {
    log::warnf("engine::window", "window mode not applied: {}", SDL_GetError());
  }
}

void SdlWindow::apply_present_mode(PresentMode mode) {
  // SDL reports success as 0, while the switch expects true. The interval applies to the current
  // GL context, so one must be current here.
  present_switch_.apply(mode, [](int interval) { return SDL_GL_SetSwapInterval(interval) == 0; });
}

}  // namespace engine
