#pragma once

#include <string>

namespace engine {

// A readable label for an entity: scene node names, debug output, tests that look entities up.
struct Name {
  std::string value;

  friend bool operator==(const Name&, const Name&) = default;
};

}  // namespace engine
