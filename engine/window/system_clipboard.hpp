#pragma once

#include <memory>

#include "engine/window/clipboard.hpp"

namespace engine {

// The clipboard the window backend offers (the fake one when headless).
struct SystemClipboard {
  std::shared_ptr<Clipboard> handle;
};

}  // namespace engine
