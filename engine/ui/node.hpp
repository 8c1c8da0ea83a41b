#pragma once

#include <cstdint>

#include "engine/ui/val.hpp"

namespace engine {

enum class Display : uint8_t { Flex, None };
enum class PositionType : uint8_t { Relative, Absolute };
enum class FlexDirection : uint8_t { Row, Column };
enum class FlexWrap : uint8_t { NoWrap, Wrap };
enum class JustifyContent : uint8_t { Start, Center, End, SpaceBetween };
enum class AlignItems : uint8_t { Start, Center, End, Stretch };
enum class OverflowAxis : uint8_t { Visible, Clip, Scroll };

struct Overflow {
  OverflowAxis x = OverflowAxis::Visible;
  OverflowAxis y = OverflowAxis::Visible;

  static constexpr Overflow clip() { return {OverflowAxis::Clip, OverflowAxis::Clip}; }
  static constexpr Overflow scroll_y() { return {OverflowAxis::Visible, OverflowAxis::Scroll}; }
  friend constexpr bool operator==(const Overflow&, const Overflow&) = default;
};

// One box of the UI. Every entity with a `UiNode` takes part in the layout; its children (through the
// ordered `Children`) are its flex items. Lengths are in UI pixels or percent of the parent's content box.
// A text node (`UiText`) or an image node (`UiImage`) takes its automatic size from what it shows.
struct UiNode {
  Display display = Display::Flex;
  PositionType position_type = PositionType::Relative;
  // Insets of an absolute node from its parent's padding box; a relative node ignores them.
  Val left{};
  Val right{};
  Val top{};
  Val bottom{};

  Val width{};
  Val height{};
  Val min_width{};
  Val min_height{};
  Val max_width{};
  Val max_height{};

  UiRect padding{};
  UiRect margin{};
  UiRect border{};

  FlexDirection flex_direction = FlexDirection::Row;
  FlexWrap flex_wrap = FlexWrap::NoWrap;
  JustifyContent justify_content = JustifyContent::Start;
  AlignItems align_items = AlignItems::Stretch;
  // Between lines of a column's items (row gap) and of a row's items (column gap).
  Val row_gap{};
  Val column_gap{};
  float flex_grow = 0.0f;

  Overflow overflow{};

  friend bool operator==(const UiNode&, const UiNode&) = default;
};

}  // namespace engine
