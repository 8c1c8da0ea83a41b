#pragma once
// Which text field owns the keyboard on the menu screens.

#include <optional>

#include "engine/ecs/entity.hpp"

namespace client {

struct TextFocus {
  std::optional<engine::Entity> field;  // none: no field is focused
};

}  // namespace client
