#include "engine/window/desktop_window.hpp"

namespace engine {

DesktopWindowOpener& desktop_window_opener() {
  // A function's static, so that it exists before any other file's start-up code sets it.
  static DesktopWindowOpener opener = nullptr;
  return opener;
}

}  // namespace engine
