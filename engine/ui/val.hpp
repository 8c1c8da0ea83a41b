#pragma once

#include <optional>

namespace engine {

// A length of the UI: logical UI pixels (enlarged by `UiScale` on screen), a percentage of the parent's
// matching size, or "decided by the layout".
struct Val {
  enum class Unit : unsigned char { Auto, Px, Percent };
  Unit unit = Unit::Auto;
  float value = 0.0f;

  static constexpr Val px(float v) { return {Unit::Px, v}; }
  static constexpr Val percent(float v) { return {Unit::Percent, v}; }
  static constexpr Val automatic() { return {}; }

  constexpr bool is_auto() const { return unit == Unit::Auto; }
  // In physical pixels: `scale` turns UI pixels into physical ones; `basis` is the parent's size in
  // physical pixels when it is known. None for auto and for a percentage of an unknown size.
  constexpr std::optional<float> resolve(float scale, std::optional<float> basis) const {
    switch (unit) {
      case Unit::Px:
        return value * scale;
      case Unit::Percent:
        if (basis) return *basis * value / 100.0f;
        return std::nullopt;
      case Unit::Auto:
        break;
    }
    return std::nullopt;
  }

  friend constexpr bool operator==(const Val&, const Val&) = default;
};

// Four lengths, one per side (padding, margin, border widths, or the insets of an absolute node).
struct UiRect {
  Val left{};
  Val right{};
  Val top{};
  Val bottom{};

  static constexpr UiRect all(Val v) { return {v, v, v, v}; }
  static constexpr UiRect px(float left, float right, float top, float bottom) {
    return {Val::px(left), Val::px(right), Val::px(top), Val::px(bottom)};
  }
  static constexpr UiRect axes(Val horizontal, Val vertical) {
    return {horizontal, horizontal, vertical, vertical};
  }

  friend constexpr bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace engine
