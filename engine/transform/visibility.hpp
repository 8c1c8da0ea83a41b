#pragma once

#include <cstdint>

namespace engine {

// Whether an entity is drawn: on its own terms, or as its parent is (the default).
enum class Visibility : uint8_t { Inherited, Hidden, Visible };

// The outcome after the hierarchy is taken into account; inserted by the propagation for every entity
// with a `Visibility`.
struct EffectiveVisibility {
  bool visible = true;

  friend bool operator==(const EffectiveVisibility&, const EffectiveVisibility&) = default;
};

}  // namespace engine
