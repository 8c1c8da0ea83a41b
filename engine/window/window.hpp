#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

enum class WindowMode : std::uint8_t { Windowed, BorderlessFullscreen, Fullscreen };

// How frames reach the screen. The automatic modes pick what the platform supports, falling back to
// plain vsync; the others are requests a backend may not be able to honour.
enum class PresentMode : std::uint8_t { AutoVsync, AutoNoVsync, Immediate, Fifo, Mailbox };

// The window's size in physical pixels and its scale factor. Logical sizes are physical ones divided
// by the scale factor in force: the override when set, else what the system reports.
struct WindowResolution {
  std::uint32_t physical_width = 1280;
  std::uint32_t physical_height = 720;
  // Reported by the backend.
  float scale_factor = 1.0f;
  std::optional<float> scale_factor_override;

  // A resolution of this logical size at scale factor 1.
  static WindowResolution logical(float width, float height);

  // The factor in force; a non-positive or non-finite value never takes effect.
  float scale() const;
  float width() const { return static_cast<float>(physical_width) / scale(); }
  float height() const { return static_cast<float>(physical_height) / scale(); }
  // Resizes to a logical size under the scale factor in force.
  void set_logical(float width, float height);

  bool operator==(const WindowResolution&) const = default;
};

// The primary window as the game sees it; systems change it at run time and the backend applies the
// change.
struct Window {
  std::string title = "app";
  WindowResolution resolution;
  WindowMode mode = WindowMode::Windowed;
  PresentMode present_mode = PresentMode::AutoVsync;
  // In physical pixels from the top-left corner; none while the pointer is outside the window.
  std::optional<glm::vec2> physical_cursor_position;

  // The cursor in logical pixels.
  std::optional<glm::vec2> cursor_position() const;
  void set_cursor_position(std::optional<glm::vec2> logical);

  bool operator==(const Window&) const = default;
};

}  // namespace engine
