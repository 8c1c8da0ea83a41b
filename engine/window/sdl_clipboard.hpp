#pragma once

#include "engine/window/clipboard.hpp"

namespace engine {

// The desktop clipboard through SDL; needs SDL's video subsystem to be running.
class SdlClipboard final : public Clipboard {
 public:
  Result<> set_text(std::string_view text) override;
};

}  // namespace engine
